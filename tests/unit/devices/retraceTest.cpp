/*
 * Checks that retrace detection finds or gives up on the signal within a time limit, and that a
 * wait ends at the start of a fresh retrace, both measured on the virtual machine's clock.
 */
#include <gtest/gtest.h>

#include "devices/retrace.h"
#include "unit/devices/deviceFixture.h"

namespace {

class RetraceTest : public DeviceTest {};

TEST_F(RetraceTest, DetectRetrace) {
  struct Case {
    const char* name;
    bool retracePresent;
    int64_t timeOfDay;
    int16_t available;
    int64_t shortest, longest;  // how long the test lasts
  };
  // A retrace must turn up within one frame. The midnight case starts less than two ticks before
  // the day ends, so the tick count wraps during the wait.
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
    resetRetraceState();
    pc::setNow(pc::now() + 5000);
    guard(10 * TICK);
    int64_t start = pc::now();
    ASSERT_NO_THROW(detectRetrace()) << c.name << ": never ended";
    EXPECT_EQ(retraceAvailable, c.available) << c.name;
    EXPECT_GE(pc::now() - start, c.shortest) << c.name;
    EXPECT_LE(pc::now() - start, c.longest) << c.name;
  }
}

TEST_F(RetraceTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  // 50 clocks into a frame the retrace is still in progress: it must not count.
  int64_t frame = 200;
  // The frame number grows by 10 each pass, which keeps setNow moving the clock forward past the
  // previous wait.
  for (int64_t intoFrame : {int64_t{0}, int64_t{50}, int64_t{5000}}) {
    frame += 10;
    pc::setNow(frameStart(frame) + intoFrame);
    waitRetrace();
    EXPECT_GE(pc::now(), frameStart(frame + 1)) << intoFrame;
    EXPECT_LT(pc::now(), frameStart(frame + 1) + SLACK) << intoFrame;
  }
}

}  // namespace
