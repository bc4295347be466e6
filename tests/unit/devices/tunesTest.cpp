/*
 * Checks the composed sounds, which combine the speaker with retrace waits. With a retrace, a beep
 * lasts to the next frame and a fanfare steps one pitch per frame; without one, both finish almost
 * at once. The speaker port must end as it began.
 */
#include <gtest/gtest.h>

#include "devices/retrace.h"
#include "devices/speaker.h"
#include "devices/tunes.h"
#include "unit/devices/deviceFixture.h"

namespace {

class TunesTest : public DeviceTest {};

TEST_F(TunesTest, BeepLastsUntilTheNextRetrace) {
  pc::setNow(frameStart(300) + 4000);
  beep(1000);
  std::vector<Sound> sounds = soundsOf(host.speakerEvents);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_GE(sounds[0].end, frameStart(301));
  EXPECT_LT(sounds[0].end, frameStart(301) + SLACK);
}

TEST_F(TunesTest, FanfareSweepsFifteenPitchesAFrameEach) {
  pc::setNow(frameStart(400) + 1000);
  fanfare();
  // Opening the gate sounds the divisor left over for the moment before the
  // first pitch is set; that instant is no part of the sweep.
  std::vector<Sound> sweep;
  for (const Sound& s : soundsOf(host.speakerEvents)) {
    // Keeps sounds longer than SLACK, which a pitch held for a frame easily is.
    if (s.end - s.start > SLACK) sweep.push_back(s);
  }
  ASSERT_EQ(sweep.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    // The pitch rises by 100 a step, from 50 at i = 0 to 1450 at i = 14.
    EXPECT_EQ(sweep[i].divisor, TONE_DIVIDEND / (50 + 100 * i)) << "pitch " << i;
    EXPECT_GE(sweep[i].end, nextFrameStart(sweep[i].start)) << "pitch " << i;
    EXPECT_LT(sweep[i].end, nextFrameStart(sweep[i].start) + SLACK) << "pitch " << i;
  }
  EXPECT_FALSE(host.speakerEvents.back().on);
}

TEST_F(TunesTest, WithoutRetraceNothingWaitsAndTheFanfareIsAChime) {
  pc::MachineConfig config;
  config.retracePresent = false;
  powerOn(config);
  // Stores the verdict that waitRetrace, beep and fanfare then go by.
  detectRetrace();
  ASSERT_EQ(retraceAvailable, 0);
  host.speakerEvents.clear();
  int64_t start = pc::now();
  waitRetrace();
  beep(1000);
  EXPECT_LT(pc::now() - start, SLACK);

  host.speakerEvents.clear();
  fanfare();
  std::vector<Sound> sounds = soundsOf(host.speakerEvents);
  ASSERT_EQ(sounds.size(), 3u);
  // Three short notes at pitches 500, 1000 and 750 replace the sweep.
  EXPECT_EQ(sounds[0].divisor, 2662);
  EXPECT_EQ(sounds[1].divisor, 1331);
  EXPECT_EQ(sounds[2].divisor, 1774);
  for (const Sound& s : sounds) EXPECT_LT(s.end - s.start, SLACK);
}

TEST_F(TunesTest, SoundsLeaveTheSpeakerPortAsTheyFoundIt) {
  uint8_t before = pc::inPort(0x61);
  beep(500);
  chime();
  fanfare();
  beep(1450);
  EXPECT_EQ(pc::inPort(0x61), before);
  EXPECT_FALSE(host.speakerEvents.back().on);
}

}  // namespace
