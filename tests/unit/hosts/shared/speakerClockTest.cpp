#include <gtest/gtest.h>

#include <vector>

#include "hosts/shared/speakerClock.h"
#include "hosts/shared/speakerSynth.h"

namespace {

using hosts::CLOCKS_PER_MILLISECOND;

constexpr int RATE = 48000;
constexpr int64_t DELAY = 50 * CLOCKS_PER_MILLISECOND;
constexpr int64_t ORIGIN = 1000 * CLOCKS_PER_MILLISECOND;

class SpeakerClock : public ::testing::Test {
 protected:
  void SetUp() override { hosts::startSpeakerSynth(RATE, ORIGIN, hosts::DEFAULT_VOLUME); }
  void TearDown() override { hosts::resetSpeakerSynthState(); }

  // A tone sounding from the line's present moment on.
  static void sound() {
    ASSERT_TRUE(hosts::queueSpeakerEvent(pc::SpeakerEvent{ORIGIN, 1193, true}));
    ASSERT_TRUE(hosts::speakerSynthBusy());
  }
  // How far the line moves over a second of samples.
  static int64_t secondOfLine() {
    const int64_t before = hosts::speakerSynthClock();
    std::vector<float> samples(RATE);
    hosts::renderSpeaker(samples.data(), RATE);
    return hosts::speakerSynthClock() - before;
  }
};

// In silence the line goes where it belongs at once, unless it is already
// close enough that no one could tell, and keeps the sample rate's pace.
TEST_F(SpeakerClock, SilenceIsPutInPlaceAtOnce) {
  hosts::followSoundClock(ORIGIN + DELAY + 7 * CLOCKS_PER_MILLISECOND, DELAY);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN + 7 * CLOCKS_PER_MILLISECOND);
  hosts::followSoundClock(ORIGIN + DELAY + 7 * CLOCKS_PER_MILLISECOND + 100, DELAY);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN + 7 * CLOCKS_PER_MILLISECOND);
  EXPECT_NEAR(secondOfLine(), pc::CLOCK_HZ, 1);
}

// During a tone the line stays where it is and changes its pace by 0.02% at
// most, whichever way, so that no tone changes its pitch or length audibly.
TEST_F(SpeakerClock, ATonePullsTheLineByItsPace) {
  sound();
  hosts::followSoundClock(ORIGIN + DELAY + 10 * CLOCKS_PER_MILLISECOND, DELAY);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN);
  EXPECT_NEAR(secondOfLine(), pc::CLOCK_HZ + pc::CLOCK_HZ / 5000, 1);
  hosts::followSoundClock(hosts::speakerSynthClock() + DELAY - 10 * CLOCKS_PER_MILLISECOND, DELAY);
  EXPECT_NEAR(secondOfLine(), pc::CLOCK_HZ - pc::CLOCK_HZ / 5000, 1);
}

// A line out of room (the device far ahead, or further behind than the whole
// delay) jumps even during a tone.
TEST_F(SpeakerClock, ALineOutOfRoomJumps) {
  sound();
  const int64_t farBehind = ORIGIN + 2 * DELAY + CLOCKS_PER_MILLISECOND;
  hosts::followSoundClock(farBehind, DELAY);
  EXPECT_EQ(hosts::speakerSynthClock(), farBehind - DELAY);
  const int64_t farAhead = farBehind - DELAY - 17 * CLOCKS_PER_MILLISECOND;
  hosts::followSoundClock(farAhead, DELAY);
  EXPECT_EQ(hosts::speakerSynthClock(), farAhead - DELAY);
}

}  // namespace
