#include <gtest/gtest.h>

#include "devices/tick.h"
#include "unit/devices/deviceFixture.h"

namespace {

class TickTest : public DeviceTest {};

TEST_F(TickTest, TickCountIsConsistentWhenALowerHalfWraps) {
  // Every phase of the reads against the tick that carries into a higher byte.
  for (int64_t boundary : {int64_t{0x100}, int64_t{0x10000}}) {
    for (int64_t before = 1; before <= 400; ++before) {
      pc::MachineConfig config;
      config.timeOfDayClocks = boundary * TICK - before;
      powerOn(config);
      int32_t value = tickCount();
      int64_t after = (config.timeOfDayClocks + pc::now()) / TICK;
      ASSERT_TRUE(value == boundary - 1 || value == boundary)
          << "boundary " << boundary << ", " << before << " clocks before: " << value;
      ASSERT_LE(value, after) << "boundary " << boundary << ", " << before << " clocks before";
    }
  }
}

TEST_F(TickTest, DelayTicksEndsOnTheNthTick) {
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
    config.timeOfDayClocks = DAY - (c.ticksToMidnight + 100) * TICK;
    powerOn(config);
    pc::setNow(100 * TICK + c.phase);
    guard(20 * TICK);
    int64_t start = pc::now();
    int64_t nthTick = start - c.phase + c.n * TICK;
    ASSERT_NO_THROW(delayTicks(c.n)) << c.name << ": never ended";
    EXPECT_GE(pc::now(), nthTick) << c.name;
    EXPECT_LT(pc::now(), nthTick + SLACK) << c.name;
  }
}

// Without a further tick: the machine may still let a polling program idle to
// the next retrace edge, which is well within the tick.
TEST_F(TickTest, DelayTicksOfZeroOrLessReturnsWithoutWaitingForATick) {
  int64_t tick = 10;
  for (int16_t n : {int16_t{0}, int16_t{-5}, int16_t{-32768}}) {
    pc::setNow(++tick * TICK + 100);
    delayTicks(n);
    EXPECT_LT(pc::now(), (tick + 1) * TICK) << n;
  }
}

}  // namespace
