#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/virtualHost.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/realClock.h"
#include "pc/machine.h"

namespace {

// A world that wakes every wait at once; from the wake numbered `keyAtWake`
// on, each wake brings a key (0: none ever does).
class BusyWorld : public hosts::PacedHost {
 public:
  explicit BusyWorld(int keyAtWake) : keyAtWake_(keyAtWake) {}
  void speaker(const pc::SpeakerEvent&) override {}
  int wakes = 0;

 protected:
  void pumpEvents() override {
    if (keyAtWake_ > 0 && wakes >= keyAtWake_) enterKey('a', 0x1E);
  }
  bool waitForWorld(int64_t) override {
    ++wakes;
    return true;
  }
  void present() override {}
  hosts::Rect picturePlace() override { return {100, 0, 400, 300}; }
  void hideHostPointer(bool hidden) override { hostPointerHidden = hidden; }

 private:
  int keyAtWake_;

 public:
  bool hostPointerHidden = false;
  using PacedHost::pointerAt;
};

struct Pointer {
  int x;
  int y;
  int buttons;
  bool operator==(const Pointer&) const = default;
};

// Where the mouse driver has the pointer, as the program would ask it.
Pointer driverPointer() {
  pc::regs.ax = 3;
  pc::interrupt(0x33);
  return {pc::regs.cx, pc::regs.dx, pc::regs.bx};
}

void setVideoMode(uint16_t mode) {
  pc::regs.ax = mode;
  pc::interrupt(0x10);
}

// What the world sends that enters nothing (a key let go, the window
// uncovered) moves no machine time: the wait goes on to its end, as it does
// in a replay, which knows only what entered. Input ends the wait at once.
TEST(PacedHost, OnlyInputMovesTheMachineTime) {
  for (const int keyAtWake : {0, 3}) {
    SCOPED_TRACE(keyAtWake == 0 ? "no input" : "a key at the third wake");
    BusyWorld host(keyAtWake);
    pc::powerOn(host, {});
    host.start();
    const int64_t start = pc::now();
    const int64_t until = start + 50 * hosts::CLOCKS_PER_MILLISECOND;
    host.idle(until);
    if (keyAtWake == 0) {
      EXPECT_EQ(pc::now(), until);
      EXPECT_GT(host.wakes, 1);
    } else {
      EXPECT_EQ(host.wakes, keyAtWake);
      EXPECT_GE(pc::now(), start);
      EXPECT_LE(pc::now(), until);
    }
  }
  static headless::VirtualHost parked;
  pc::powerOn(parked, {});
  hosts::startRealClock(0);
}

// The world's pointer over a picture letterboxed at x 100 to 500 of a 600 x
// 300 surface: mapped onto the mode's pointer range, held to the picture's
// edge beside it, and entered again when a new mode brings a new range.
TEST(PacedHost, ThePointerFollowsThePictureAndTheMode) {
  BusyWorld host(0);
  pc::powerOn(host, {});
  host.start();
  setVideoMode(0x0006);
  host.pointerAt(300, 150, 1);
  EXPECT_EQ(driverPointer(), (Pointer{320, 100, 1}));
  EXPECT_TRUE(host.hostPointerHidden);
  host.pointerAt(10, 299, 0);
  EXPECT_EQ(driverPointer(), (Pointer{0, 199, 0}));
  EXPECT_FALSE(host.hostPointerHidden);
  host.pointerAt(300, 150, 0);
  setVideoMode(0x0010);
  // The new mode's first picture takes the pointer into its range.
  host.idle(pc::now() + hosts::CLOCKS_PER_MILLISECOND);
  EXPECT_EQ(driverPointer(), (Pointer{320, 175, 0}));
  static headless::VirtualHost parked;
  pc::powerOn(parked, {});
  hosts::startRealClock(0);
}

}  // namespace
