/*
 * Exercises tick counting, delays, retrace waits and speaker sounds on a virtual machine whose
 * clock the tests set and read. A test places the clock at a chosen phase of a tick or frame,
 * calls one routine, then compares the elapsed clocks or the logged speaker events with computed
 * limits. The machine is replaced whenever a case needs another configuration, while the routines'
 * own globals persist until they are reset. Waits that might not end are guarded by a power-off
 * time, which surfaces as an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/timer.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

constexpr int64_t TICK = pc::TICK_CLOCKS;
constexpr int64_t DAY = pc::TICKS_PER_DAY * pc::TICK_CLOCKS;
// The few requests a wait makes after its condition is met.
constexpr int64_t SLACK = 200;

// Multiplying before dividing keeps the rounding error below one clock for any frame number, where
// a rounded frame length would drift.
int64_t frameStart(int64_t frame) {
  return frame * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
}

// The result lies strictly after the clock: a clock exactly on a frame start yields the following
// frame. The division can land one frame low because frame starts are rounded down, so the loop
// may step more than once.
int64_t nextFrameStart(int64_t clock) {
  int64_t frame = clock * pc::FRAMES_PER_SECOND / pc::CLOCK_HZ;
  while (frameStart(frame) <= clock) ++frame;
  return frameStart(frame);
}

// A stretch of the speaker sounding one divisor.
struct Sound {
  uint16_t divisor;
  int64_t start;
  int64_t end;
};

// Whatever event follows ends a sound, whether it switches off or changes the divisor. On at 10,
// on again at 50 and off at 90 gives two sounds, 10-50 and 50-90. A sound still on at the end of
// the log runs to INT64_MAX.
std::vector<Sound> soundsOf(const std::vector<pc::SpeakerEvent>& events) {
  std::vector<Sound> sounds;
  for (size_t i = 0; i < events.size(); ++i) {
    if (!events[i].on) continue;
    int64_t end = i + 1 < events.size() ? events[i + 1].clock : INT64_MAX;
    sounds.push_back({events[i].divisor, events[i].clock, end});
  }
  return sounds;
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::powerOn(host, pc::MachineConfig{}); }
  // The retrace result and other timer state live in globals that a new machine does not clear.
  void TearDown() override { resetTimerState(); }

  void powerOn(const pc::MachineConfig& config) {
    host = headless::VirtualHost{};
    pc::powerOn(host, config);
  }
  // A wait that never ends powers the machine off instead of hanging the test.
  void guard(int64_t clocks) { host.powerOffAt = pc::now() + clocks; }

  headless::VirtualHost host;
};

TEST_F(TimerTest, TickCountIsConsistentWhenALowerHalfWraps) {
  // Every phase of the reads against the tick that carries into a higher byte.
  for (int64_t boundary : {int64_t{0x100}, int64_t{0x10000}}) {
    // At the 0x100 boundary the count goes from 255 to 256. A read that mixed bytes from both
    // sides would give 0 or 511, which the check below rejects.
    for (int64_t before = 1; before <= 400; ++before) {
      pc::MachineConfig config;
      config.timeOfDayClocks = boundary * TICK - before;
      powerOn(config);
      int32_t value = tickCount();
      int64_t after = (config.timeOfDayClocks + pc::now()) / TICK;
      ASSERT_TRUE(value == boundary - 1 || value == boundary)
          << "boundary " << boundary << ", " << before << " clocks before: " << value;
      // The count may lag behind the time at return, but it cannot be ahead of it.
      ASSERT_LE(value, after) << "boundary " << boundary << ", " << before << " clocks before";
    }
  }
}

TEST_F(TimerTest, DelayTicksEndsOnTheNthTick) {
  struct Case {
    const char* name;
    int64_t ticksToMidnight;  // at the call
    int64_t phase;            // clocks past a tick at the call
    int16_t n;
  };
  const Case cases[] = {
      {"just after a tick", 50000, 1, 10},
      {"mid tick", 50000, TICK / 2, 10},
      {"just before a tick", 50000, TICK - 50, 10},
      {"one tick", 50000, 1000, 1},
      {"across midnight", 3, 1000, 10},
      {"from the last tick of the day", 1, 1000, 10},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config;
    // Power-on is set 100 ticks early because setNow then advances the clock by those 100 ticks.
    // For "across midnight" the call comes 3 ticks less 1000 clocks before the day ends, and the
    // tenth tick falls 7 ticks into the next day.
    config.timeOfDayClocks = DAY - (c.ticksToMidnight + 100) * TICK;
    powerOn(config);
    pc::setNow(100 * TICK + c.phase);
    guard(20 * TICK);
    int64_t start = pc::now();
    // Subtracting the phase goes back to the tick just passed, so the partial tick at the start
    // counts as the first one. Called 50 clocks before a tick, ten ticks end after nine whole
    // ticks and 50 clocks.
    int64_t nthTick = start - c.phase + c.n * TICK;
    ASSERT_NO_THROW(delayTicks(c.n)) << c.name << ": never ended";
    EXPECT_GE(pc::now(), nthTick) << c.name;
    EXPECT_LT(pc::now(), nthTick + SLACK) << c.name;
  }
}

// Without a further tick: the machine may still let a polling program idle to
// the next retrace edge, which is well within the tick.
TEST_F(TimerTest, DelayTicksOfZeroOrLessReturnsWithoutWaitingForATick) {
  int64_t tick = 10;
  // -32768 has no positive counterpart in 16 bits, so it catches a count that is negated or run
  // down past its range.
  for (int16_t n : {int16_t{0}, int16_t{-5}, int16_t{-32768}}) {
    pc::setNow(++tick * TICK + 100);
    delayTicks(n);
    EXPECT_LT(pc::now(), (tick + 1) * TICK) << n;
  }
}

TEST_F(TimerTest, DetectRetrace) {
  struct Case {
    const char* name;
    bool retracePresent;
    int64_t timeOfDay;
    int16_t available;
    int64_t shortest, longest;  // how long the test lasts
  };
  // Without a retrace the verdict must take at least two ticks, yet still come when the tick count
  // restarts at midnight.
  const Case cases[] = {
      {"retrace", true, 0, 1, 0, frameStart(1) + SLACK},
      {"no retrace", false, 0, 0, 2 * TICK, 3 * TICK + SLACK},
      {"no retrace across midnight", false, DAY - TICK - 100, 0, 2 * TICK, 3 * TICK + SLACK},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.retracePresent = c.retracePresent;
    config.timeOfDayClocks = c.timeOfDay;
    powerOn(config);
    // Each case begins from the reset state, not from the previous case's verdict.
    resetTimerState();
    pc::setNow(pc::now() + 5000);
    guard(10 * TICK);
    int64_t start = pc::now();
    ASSERT_NO_THROW(detectRetrace()) << c.name << ": never ended";
    EXPECT_EQ(retraceAvailable, c.available) << c.name;
    EXPECT_GE(pc::now() - start, c.shortest) << c.name;
    EXPECT_LE(pc::now() - start, c.longest) << c.name;
  }
}

TEST_F(TimerTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  // 50 clocks into a frame the retrace is still in progress: it must not count.
  int64_t frame = 200;
  // Even at offset 0, where a retrace is just beginning, the wait must run on to the following
  // one.
  for (int64_t intoFrame : {int64_t{0}, int64_t{50}, int64_t{5000}}) {
    frame += 10;
    pc::setNow(frameStart(frame) + intoFrame);
    waitRetrace();
    EXPECT_GE(pc::now(), frameStart(frame + 1)) << intoFrame;
    EXPECT_LT(pc::now(), frameStart(frame + 1) + SLACK) << intoFrame;
  }
}

TEST_F(TimerTest, ToneDivisorsReachTheTimerLowByteFirst) {
  struct Case {
    int16_t pitch;
    uint16_t divisor;
  };
  const Case cases[] = {{50, 26620}, {500, 2662}, {750, 1774}, {1000, 1331}, {1450, 917}};
  for (const Case& c : cases) {
    host.speakerEvents.clear();
    beep(c.pitch);
    std::vector<Sound> sounds = soundsOf(host.speakerEvents);
    ASSERT_EQ(sounds.size(), 1u) << c.pitch;
    EXPECT_EQ(sounds[0].divisor, c.divisor) << c.pitch;
  }
}

TEST_F(TimerTest, ToneLeavesTheGateAlone) {
  // Bits 0 and 1 of port 0x61 gate the speaker; setting a pitch must leave the whole byte
  // unchanged.
  uint8_t gate = pc::inPort(0x61);
  tone(1000);
  EXPECT_EQ(pc::inPort(0x61), gate);
  EXPECT_TRUE(soundsOf(host.speakerEvents).empty());
}

TEST_F(TimerTest, BeepLastsUntilTheNextRetrace) {
  pc::setNow(frameStart(300) + 4000);
  beep(1000);
  std::vector<Sound> sounds = soundsOf(host.speakerEvents);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_GE(sounds[0].end, frameStart(301));
  EXPECT_LT(sounds[0].end, frameStart(301) + SLACK);
}

TEST_F(TimerTest, FanfareSweepsFifteenPitchesAFrameEach) {
  pc::setNow(frameStart(400) + 1000);
  fanfare();
  // Opening the gate sounds the divisor left over for the moment before the
  // first pitch is set; that instant is no part of the sweep.
  std::vector<Sound> sweep;
  for (const Sound& s : soundsOf(host.speakerEvents)) {
    // A pitch lasts about a frame, far longer than SLACK, so this drops just the brief leftover
    // sound.
    if (s.end - s.start > SLACK) sweep.push_back(s);
  }
  ASSERT_EQ(sweep.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    // Pitches run from 50 to 1450 in steps of 100, so the first divisor is 26620 and the last 917.
    EXPECT_EQ(sweep[i].divisor, TONE_DIVIDEND / (50 + 100 * i)) << "pitch " << i;
    EXPECT_GE(sweep[i].end, nextFrameStart(sweep[i].start)) << "pitch " << i;
    EXPECT_LT(sweep[i].end, nextFrameStart(sweep[i].start) + SLACK) << "pitch " << i;
  }
  EXPECT_FALSE(host.speakerEvents.back().on);
}

TEST_F(TimerTest, WithoutRetraceNothingWaitsAndTheFanfareIsAChime) {
  pc::MachineConfig config;
  config.retracePresent = false;
  powerOn(config);
  // Detection has to run first, because the waits go by its stored verdict.
  detectRetrace();
  ASSERT_EQ(retraceAvailable, 0);
  host.speakerEvents.clear();
  int64_t start = pc::now();
  waitRetrace();
  beep(1000);
  // The limit covers the wait and the beep together, so neither can have lasted a frame.
  EXPECT_LT(pc::now() - start, SLACK);

  host.speakerEvents.clear();
  fanfare();
  std::vector<Sound> sounds = soundsOf(host.speakerEvents);
  ASSERT_EQ(sounds.size(), 3u);
  // These are the divisors of pitches 500, 1000 and 750.
  EXPECT_EQ(sounds[0].divisor, 2662);
  EXPECT_EQ(sounds[1].divisor, 1331);
  EXPECT_EQ(sounds[2].divisor, 1774);
  for (const Sound& s : sounds) EXPECT_LT(s.end - s.start, SLACK);
}

TEST_F(TimerTest, SoundsLeaveTheSpeakerPortAsTheyFoundIt) {
  uint8_t before = pc::inPort(0x61);
  beep(500);
  chime();
  fanfare();
  beep(1450);
  EXPECT_EQ(pc::inPort(0x61), before);
  EXPECT_FALSE(host.speakerEvents.back().on);
}

}  // namespace
