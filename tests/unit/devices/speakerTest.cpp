/*
 * Checks the divisor a pitch programs into the timer, and that setting a tone does not itself open
 * the speaker gate.
 */
#include <gtest/gtest.h>

#include "devices/speaker.h"
#include "unit/devices/deviceFixture.h"

namespace {

class SpeakerTest : public DeviceTest {};

TEST_F(SpeakerTest, ToneDivisorsReachTheTimerLowByteFirst) {
  struct Case {
    int16_t pitch;
    uint16_t divisor;
  };
  // Divisors are 1331000 / pitch rounded down: 750 gives 1774. With its bytes swapped, 26620
  // (0x67FC) would arrive as 0xFC67.
  const Case cases[] = {{50, 26620}, {500, 2662}, {750, 1774}, {1000, 1331}, {1450, 917}};
  for (const Case& c : cases) {
    host.speakerEvents.clear();
    tone(c.pitch);
    speakerOn();
    speakerOff();
    std::vector<Sound> sounds = soundsOf(host.speakerEvents);
    ASSERT_EQ(sounds.size(), 1u) << c.pitch;
    EXPECT_EQ(sounds[0].divisor, c.divisor) << c.pitch;
  }
}

TEST_F(SpeakerTest, ToneLeavesTheGateAlone) {
  uint8_t gate = pc::inPort(0x61);
  tone(1000);
  EXPECT_EQ(pc::inPort(0x61), gate);
  EXPECT_TRUE(soundsOf(host.speakerEvents).empty());
}

}  // namespace
