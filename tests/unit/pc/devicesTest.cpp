#include "unit/pc/machineFixture.h"

namespace {

using DevicesTest = MachineTest;

uint32_t readTickBytes() {
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i) {
    count |= static_cast<uint32_t>(pc::peekByte(0x40, static_cast<uint16_t>(0x6C + i))) << (8 * i);
  }
  return count;
}

int64_t frameStart(int64_t frame) {
  return frame * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
}

TEST_F(DevicesTest, CgaRowsLieInTwoBanks) {
  setMode(pc::CGA_MODE);
  pc::pokeByte(0xB800, 80 + 2, 0x80);           // even bank, pixel row 2, x 16
  pc::pokeByte(0xB800, 0x2000 + 80 + 3, 0x01);  // odd bank, pixel row 3, x 31
  static pc::Frame frame;
  pc::renderFrame(frame);
  EXPECT_EQ(frame.pixels[2 * 640 + 16], 15);
  EXPECT_EQ(frame.pixels[3 * 640 + 31], 15);
  EXPECT_EQ(frame.pixels[2 * 640 + 17], 0);
  EXPECT_EQ(frame.pixels[1 * 640 + 16], 0);
}

TEST_F(DevicesTest, EgaWritesReachThePlanesOfTheMapMask) {
  setMode(pc::EGA_MODE);
  pc::outPortWord(0x3C4, 0x0102);  // index 2, plane 0 only
  pc::pokeByte(0xA000, 0, 0xFF);
  pc::outPortWord(0x3C4, 0x0C02);  // planes 2 and 3
  pc::pokeByte(0xA000, 0, 0xF0);
  pc::outPort(0x3C4, 2);
  EXPECT_EQ(pc::inPort(0x3C5), 0x0C);
  static pc::Frame frame;
  pc::renderFrame(frame);
  EXPECT_EQ(frame.pixels[0], 13);  // planes 0, 2, 3
  EXPECT_EQ(frame.pixels[4], 1);   // plane 0 alone
  static uint8_t planes[pc::VIDEO_MEMORY_CAPACITY];
  ASSERT_EQ(pc::videoMemory(planes, sizeof planes), pc::VIDEO_MEMORY_CAPACITY);
  EXPECT_EQ(planes[0], 0xFF);
  EXPECT_EQ(planes[pc::EGA_SCREEN_BYTES], 0x00);
  EXPECT_EQ(planes[2 * pc::EGA_SCREEN_BYTES], 0xF0);
  EXPECT_EQ(planes[3 * pc::EGA_SCREEN_BYTES], 0xF0);
}

TEST_F(DevicesTest, TickCountFollowsTheClockAndWrapsAtMidnight) {
  const int64_t dayClocks = pc::TICKS_PER_DAY * pc::TICK_CLOCKS;
  config.timeOfDayClocks = dayClocks - 1000;
  restart(config);
  EXPECT_EQ(readTickBytes(), pc::TICKS_PER_DAY - 1);
  pc::setNow(999);
  EXPECT_EQ(readTickBytes(), 0u);
  pc::setNow(999 + 5 * pc::TICK_CLOCKS);
  EXPECT_EQ(readTickBytes(), 5u);
}

// Each byte is read at its own moment, so a pair of halves can straddle a
// tick; the game's reader has to cope with that.
TEST_F(DevicesTest, TickBytesAreReadLive) {
  config.timeOfDayClocks = 0xFFFF * pc::TICK_CLOCKS + pc::TICK_CLOCKS - 2;
  restart(config);
  EXPECT_EQ(pc::peekByte(0x40, 0x6C), 0xFF);  // count 0FFFFh at clock 1
  EXPECT_EQ(pc::peekByte(0x40, 0x6E), 0x01);  // count 10000h at clock 2
}

TEST_F(DevicesTest, RetraceBitIsSetAtTheStartOfEachFrame) {
  struct Case {
    int64_t clock;  // when port 3DAh is read (after the read's own cost)
    uint8_t bit;
  };
  const Case cases[] = {
      {frameStart(1), 8},      {frameStart(1) + 596, 8}, {frameStart(1) + 597, 0},
      {frameStart(2) - 1, 0},  {frameStart(2), 8},       {frameStart(70), 8},
      {frameStart(70) - 1, 0}, {frameStart(69) + 10, 8}, {frameStart(35) + 300, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    restart(config);
    pc::setNow(c.clock - 2);
    EXPECT_EQ(pc::inPort(0x3DA) & 0x08, c.bit);
  }
  config.retracePresent = false;
  restart(config);
  pc::setNow(frameStart(3));
  EXPECT_EQ(pc::inPort(0x3DA), 0);
}

TEST_F(DevicesTest, SpeakerEventsOnlyOnChange) {
  EXPECT_EQ(pc::inPort(0x61) & 3, 0);
  auto tone = [](uint16_t divisor) {
    pc::outPort(0x43, 0xB6);
    pc::outPort(0x42, pc::lowByte(divisor));
    pc::outPort(0x42, pc::highByte(divisor));
  };
  tone(2662);
  pc::outPort(0x61, 0x33);
  pc::outPort(0x61, 0x33);  // no change
  tone(2662);               // no change
  pc::outPort(0x61, 0x31);  // gate alone: silent
  pc::outPort(0x61, 0x30);  // still silent
  EXPECT_EQ(pc::inPort(0x61), 0x30);
  ASSERT_EQ(host.events.size(), 3u);
  EXPECT_EQ(pc::speakerEventCount(), 3u);
  EXPECT_EQ(host.events[0].divisor, 2662);
  EXPECT_FALSE(host.events[0].on);
  EXPECT_EQ(host.events[1].divisor, 2662);
  EXPECT_TRUE(host.events[1].on);
  EXPECT_FALSE(host.events[2].on);
  EXPECT_LT(host.events[0].clock, host.events[1].clock);
}

// The BIOS beep sounds over the program's own tone and takes channel 2;
// when it ends under an open gate the speaker just keeps sounding.
TEST_F(DevicesTest, BiosBeepOverTheProgramsTone) {
  pc::outPort(0x43, 0xB6);
  pc::outPort(0x42, 0x66);
  pc::outPort(0x42, 0x0A);
  pc::outPort(0x61, 0x33);
  teletype("\a");
  pc::setNow(pc::now() + pc::CLOCK_HZ);
  pc::outPort(0x61, 0x30);
  ASSERT_EQ(host.events.size(), 4u);
  EXPECT_EQ(host.events[2].divisor, 1331);
  EXPECT_TRUE(host.events[2].on);
  EXPECT_EQ(host.events[3].divisor, 1331);
  EXPECT_FALSE(host.events[3].on);
}

TEST_F(DevicesTest, ExtendedKeysArriveAsZeroThenTheScanCode) {
  pc::pressKey('a', 0x1E);
  pc::pressKey(0, 59);    // F1
  pc::pressKey(3, 0x2E);  // Ctrl-C, an ordinary code
  const uint8_t expected[] = {'a', 0, 59, 3, 0, 0};
  for (uint8_t code : expected) EXPECT_EQ(readKey(), code);
}

TEST_F(DevicesTest, SixteenthKeyIsLostWithABeep) {
  for (int i = 0; i < 15; ++i) pc::pressKey(static_cast<uint8_t>('a' + i), 0);
  EXPECT_TRUE(host.events.empty());
  pc::pressKey('z', 0);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_TRUE(host.events[0].on);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(readKey(), 'a' + i);
  EXPECT_EQ(readKey(), 0);
  pc::pressKey('y', 0);  // room again
  EXPECT_EQ(readKey(), 'y');
}

TEST_F(DevicesTest, MouseFunctionThreeReportsTheMouse) {
  setMode(pc::CGA_MODE);
  pc::setMouse(100, 50, 3);
  mouseCall(3);
  EXPECT_EQ(pc::regs.bx, 3);
  EXPECT_EQ(pc::regs.cx, 100);
  EXPECT_EQ(pc::regs.dx, 50);
  pc::setMouse(700, 400, 1);  // held inside the driver's range
  mouseCall(3);
  EXPECT_EQ(pc::regs.cx, 639);
  EXPECT_EQ(pc::regs.dx, 199);
  setMode(pc::EGA_MODE);
  mouseCall(3);
  EXPECT_EQ(pc::regs.dx, 349);
}

TEST_F(DevicesTest, AbsentMouseDriverAnswersNothing) {
  config.mousePresent = false;
  restart(config);
  setMode(pc::CGA_MODE);
  pc::setMouse(100, 50, 1);
  pc::regs.bx = pc::regs.cx = pc::regs.dx = 7;
  mouseCall(3);
  EXPECT_EQ(pc::regs.bx, 0);
  EXPECT_EQ(pc::regs.cx, 0);
  EXPECT_EQ(pc::regs.dx, 0);
  mouseCall(1);
  mouseCall(1);
  static pc::Frame frame;
  pc::renderFrame(frame);
  for (int i = 0; i < 640 * 200; ++i) ASSERT_EQ(frame.pixels[i], 0);
}

// The program polls port 3DAh; after a run of reads that saw nothing change,
// the host is told when the next change comes.
TEST_F(DevicesTest, IdleNamesTheNextChange) {
  struct Case {
    const char* name;
    bool retrace;
    int64_t beepAt;  // -1: no beep
    int64_t start;
    int64_t expected;
  };
  const int64_t nextTick = pc::TICK_CLOCKS;
  const int64_t beepEnd = pc::CLOCK_HZ / 8;
  const Case cases[] = {
      {"in a frame: the next retrace", true, -1, frameStart(1) + 1000, frameStart(2)},
      {"in a retrace: its end", true, -1, frameStart(3), frameStart(3) + 597},
      {"no retrace: the next tick", false, -1, 1000, nextTick},
      {"a tick before the next retrace", true, -1, nextTick - 100, nextTick},
      {"a beep ending first", false, 0, beepEnd - 1000, beepEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.retracePresent = c.retrace;
    restart(config);
    host.jumpOnIdle = false;
    if (c.beepAt >= 0) {
      pc::setNow(c.beepAt);
      for (int i = 0; i < 16; ++i) pc::pressKey(0, 0);  // the sixteenth key beeps
    }
    pc::setNow(c.start);
    while (host.idleCalls.empty()) pc::inPort(0x3DA);
    EXPECT_EQ(host.idleCalls[0], c.expected);
    EXPECT_LT(pc::now() - c.start, 100);
  }
}

TEST_F(DevicesTest, AnyOtherRequestOrDrawingBreaksTheIdleStreak) {
  for (int i = 0; i < 1000; ++i) {
    pc::inPort(0x3DA);
    if (i % 2 == 0) {
      pc::outPort(0x80, 0);
    } else {
      pc::pokeByte(0xB800, 0, static_cast<uint8_t>(i));
    }
  }
  EXPECT_TRUE(host.idleCalls.empty());
}

// Polling keys, mouse and the tick count together is still idle, and the
// host's jumps carry a delay loop through to its end. A program that does not
// read the retrace bit cannot see its edges: it is woken at the ticks alone.
TEST_F(DevicesTest, PollingLoopsIdleThroughTime) {
  const int64_t start = pc::now();
  while (readTickBytes() < 10) {
    readKey();
    mouseCall(3);
  }
  EXPECT_FALSE(host.idleCalls.empty());
  EXPECT_GE(pc::now() - start, 10 * pc::TICK_CLOCKS - pc::TICK_CLOCKS);
  EXPECT_LE(host.idleCalls.size(), 10u);
  for (int64_t clock : host.idleCalls) {
    EXPECT_EQ((config.timeOfDayClocks + clock) % pc::TICK_CLOCKS, 0) << clock;
  }
}

TEST_F(DevicesTest, PowerOnResetsEverything) {
  setMode(pc::EGA_MODE);
  pc::pressKey('k', 0);
  teletype("\a");
  mouseCall(1);
  pc::setNow(5000);
  restart(config);
  EXPECT_EQ(pc::regs.ax, 0);
  EXPECT_EQ(pc::videoMode(), pc::TEXT_MODE);
  EXPECT_EQ(pc::now(), 0);
  EXPECT_EQ(pc::speakerEventCount(), 0u);
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(cellCharacter(0, 0), ' ');
}

}  // namespace
