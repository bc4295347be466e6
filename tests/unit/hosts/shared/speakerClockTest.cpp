#include <gtest/gtest.h>

#include "hosts/shared/speakerClock.h"
#include "hosts/shared/speakerSynth.h"

namespace {

using hosts::CLOCKS_PER_MILLISECOND;

constexpr int64_t DELAY = 50 * CLOCKS_PER_MILLISECOND;
constexpr int64_t BLOCK = 20 * CLOCKS_PER_MILLISECOND;
constexpr int64_t ORIGIN = 1000 * CLOCKS_PER_MILLISECOND;

class SpeakerClock : public ::testing::Test {
 protected:
  void SetUp() override { hosts::startSpeakerSynth(48000, ORIGIN, hosts::DEFAULT_VOLUME); }
  void TearDown() override { hosts::resetSpeakerSynthState(); }

  // A tone sounding from the line's present moment on.
  static void sound() {
    ASSERT_TRUE(hosts::queueSpeakerEvent(pc::SpeakerEvent{ORIGIN, 1193, true}));
    ASSERT_TRUE(hosts::speakerSynthBusy());
  }
};

// In silence the line goes where it belongs at once, unless it is already
// close enough that no one could tell.
TEST_F(SpeakerClock, SilenceIsPutInPlaceAtOnce) {
  hosts::followSoundClock(ORIGIN + DELAY + 7 * CLOCKS_PER_MILLISECOND, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN + 7 * CLOCKS_PER_MILLISECOND);
  hosts::followSoundClock(ORIGIN + DELAY + 7 * CLOCKS_PER_MILLISECOND + 100, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN + 7 * CLOCKS_PER_MILLISECOND);
}

// During a tone the line moves by a block's 1/2000th at most, whichever way,
// so that no tone changes its pitch or length audibly.
TEST_F(SpeakerClock, ATonePullsTheLineGently) {
  sound();
  hosts::followSoundClock(ORIGIN + DELAY + 10 * CLOCKS_PER_MILLISECOND, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN + BLOCK / 2000);
  hosts::followSoundClock(ORIGIN + DELAY - 10 * CLOCKS_PER_MILLISECOND, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), ORIGIN);
}

// A line out of room (the device far ahead, or further behind than the whole
// delay) jumps even during a tone.
TEST_F(SpeakerClock, ALineOutOfRoomJumps) {
  sound();
  const int64_t farBehind = ORIGIN + 2 * DELAY + CLOCKS_PER_MILLISECOND;
  hosts::followSoundClock(farBehind, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), farBehind - DELAY);
  const int64_t farAhead = farBehind - DELAY - 17 * CLOCKS_PER_MILLISECOND;
  hosts::followSoundClock(farAhead, DELAY, BLOCK);
  EXPECT_EQ(hosts::speakerSynthClock(), farAhead - DELAY);
}

}  // namespace
