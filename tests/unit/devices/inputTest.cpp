/*
 * Drives the keyboard, mouse and pointer routines on a virtual machine that is powered on anew for
 * each test. Input goes in through the pc calls; results come back as return values, mouse globals
 * or pixels of a rendered frame. The program's globals outlive the machine, so teardown resets
 * them separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/input.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "rules/board.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { powerOn(true); }
  void TearDown() override {
    resetInputState();
    resetBoardState();
  }

  // Tests also call this midway to swap in a machine without a mouse; assigning a new host first
  // drops the old one's state.
  void powerOn(bool mousePresent) {
    pc::MachineConfig config;
    config.mousePresent = mousePresent;
    host = headless::VirtualHost{};
    pc::powerOn(host, config);
    // The pointer is only ever drawn in a graphics mode: CGA mode 6.
    pc::regs.ax = 0x0006;
    pc::interrupt(0x10);
    pc::setMouse(100, 80, 0);
  }

  // On the cleared screen any lit pixel near the hot spot is the pointer.
  static bool pointerShown() {
    static pc::Frame frame;
    pc::renderFrame(frame);
    // The 16 x 16 window must start where powerOn parks the mouse, at 100, 80.
    for (int y = 80; y < 96; ++y) {
      for (int x = 100; x < 116; ++x) {
        if (frame.pixels[y * frame.width + x] != 0) return true;
      }
    }
    return false;
  }

  headless::VirtualHost host;
};

TEST_F(InputTest, PollKeyDeliversTypedKeysInOrderWithExtendedKeysAsZeroThenScanCode) {
  EXPECT_EQ(pollKey(), 0) << "nothing typed";
  pc::pressKey('x', 0x2D);
  pc::pressKey(0, 0x3B);  // F1
  pc::pressKey(3, 0x2E);  // Ctrl-C is an ordinary code
  pc::pressKey(0, 0x48);  // Up
  pc::pressKey(0xE1, 0);  // a character above 127 comes back unsigned
  std::vector<uint16_t> codes;
  // Five keys give seven codes, because F1 and Up take two polls each; the eighth poll finds the
  // buffer empty and returns 0.
  for (int i = 0; i < 8; ++i) codes.push_back(pollKey());
  EXPECT_EQ(codes, (std::vector<uint16_t>{'x', 0, 59, 3, 0, 72, 0xE1, 0}));
}

TEST_F(InputTest, IndexOfChar) {
  struct Case {
    const char* text;
    uint16_t code;
    int16_t index;
  };
  // Code 0 must not match the string's terminator, and 0x100 + '1' is found at 0 because just the
  // low byte counts.
  const Case cases[] = {
      {commandKeys, 13, 31},     {commandKeys, 27, 32},         {commandKeys, '1', 0},
      {commandKeys, '5', -1},    {commandKeys, 0, -1},          {commandKeys, 59, 24},
      {commandKeys, 68, 30},     {commandKeys, 0x100 + '1', 0}, {cursorEnableKeys, 'w', 0},
      {cursorEnableKeys, 13, 4}, {cursorEnableKeys, 'x', -1},   {"", 'a', -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(indexOfChar(c.text, c.code), c.index) << c.text << " / " << c.code;
  }
  EXPECT_EQ(std::strlen(commandKeys), 33u);
  EXPECT_EQ(std::strlen(cursorEnableKeys), 5u);
}

// The game folds table positions 8-15 onto 0-7; a digit and the cursor key
// beside it on the keypad must move the same way.
TEST_F(InputTest, DirectionsFollowTheKeypad) {
  struct Case {
    uint16_t code;
    int16_t columnStep, rowStep;
  };
  const Case cases[] = {
      {'1', -1, 1}, {'2', 0, 1},  {'3', 1, 1}, {'4', -1, 0}, {'6', 1, 0}, {'7', -1, -1},
      {'8', 0, -1}, {'9', 1, -1}, {79, -1, 1}, {80, 0, 1},   {81, 1, 1},  {75, -1, 0},
      {77, 1, 0},   {71, -1, -1}, {72, 0, -1}, {73, 1, -1},
  };
  for (const Case& c : cases) {
    int16_t index = indexOfChar(commandKeys, c.code);
    ASSERT_GE(index, 0) << c.code;
    ASSERT_LT(index, 16) << c.code;
    // Position 0, the digit 1, is direction 0: one column left and one row down. Scan code 79 must
    // fold onto the same steps.
    int direction = index & 7;
    EXPECT_EQ(columnSteps[direction], c.columnStep) << c.code;
    EXPECT_EQ(rowSteps[direction], c.rowStep) << c.code;
  }
}

TEST_F(InputTest, MouseReadSamplesTheDriver) {
  pc::setMouse(123, 45, 3);
  mouseRead();
  EXPECT_EQ(mouseButtons, 3) << "left and right together";
  EXPECT_EQ(mouseX, 123);
  EXPECT_EQ(mouseY, 45);
  pc::setMouse(639, 199, 1);
  mouseRead();
  EXPECT_EQ(mouseButtons, 1);
  EXPECT_EQ(mouseX, 639);
  EXPECT_EQ(mouseY, 199);
}

TEST_F(InputTest, PointerFollowsTheDriversCounter) {
  EXPECT_FALSE(pointerShown()) << "hidden from the start";
  mouseShow();
  EXPECT_TRUE(pointerShown());
  // If the counter rose to 1 here, the next hide would bring it back to 0 and leave the pointer
  // visible.
  mouseShow();  // the counter stops at 0
  mouseHide();
  EXPECT_FALSE(pointerShown());
  mouseHide();
  mouseShow();
  EXPECT_FALSE(pointerShown()) << "two hides need two shows";
  mouseShow();
  EXPECT_TRUE(pointerShown());
}

TEST_F(InputTest, MouseDisabledLeavesThePointerAlone) {
  // While the setting is 0 neither call may reach the driver: a show leaves the pointer hidden,
  // and the later hide leaves it visible.
  gameSettings.mouseEnabled = 0;
  mouseShow();
  EXPECT_FALSE(pointerShown());
  gameSettings.mouseEnabled = 1;
  mouseShow();
  gameSettings.mouseEnabled = 0;
  mouseHide();
  EXPECT_TRUE(pointerShown());
}

TEST_F(InputTest, WithoutAMouseDriverNoButtonIsHeldAndNoPointerShows) {
  powerOn(false);
  pc::setMouse(200, 100, 1);
  // A stale 1 in bx would read as the left button held.
  pc::regs.bx = 1;  // whatever the register block held before
  mouseRead();
  EXPECT_EQ(mouseButtons, 0);
  mouseShow();
  EXPECT_FALSE(pointerShown());
}

}  // namespace
