#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/virtualHost.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/realClock.h"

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
  void checked(const hosts::Step&, const std::string&) override {}

 private:
  int keyAtWake_;
};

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

}  // namespace
