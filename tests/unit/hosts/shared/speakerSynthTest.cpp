#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "hosts/shared/speakerSynth.h"

namespace {

constexpr int RATE = 48000;
constexpr float VOLUME = 0.25f;
constexpr int64_t FRAME = pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;  // one retrace period

struct Tone {
  double start;   // seconds from the first sound to the last
  double length;  // seconds
};

class SpeakerSynth : public ::testing::Test {
 protected:
  void SetUp() override { hosts::startSpeakerSynth(RATE, 0, VOLUME); }
  void TearDown() override { hosts::resetSpeakerSynthState(); }

  static void event(int64_t clock, uint16_t divisor, bool on) {
    ASSERT_TRUE(hosts::queueSpeakerEvent(pc::SpeakerEvent{clock, divisor, on}));
  }
  static std::vector<float> render(int count) {
    std::vector<float> samples(count);
    hosts::renderSpeaker(samples.data(), count);
    return samples;
  }
};

// Rising zero crossings between two samples, with the crossing point
// interpolated, in samples.
std::vector<double> risingCrossings(const std::vector<float>& s, int from, int to) {
  std::vector<double> crossings;
  for (int i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      crossings.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
    }
  }
  return crossings;
}

double pitchHz(const std::vector<float>& s, int from, int to) {
  const std::vector<double> c = risingCrossings(s, from, to);
  if (c.size() < 2) return 0.0;
  return (c.size() - 1) / (c.back() - c.front()) * RATE;
}

// The stretches of sound, split by silences of more than `gap` samples.
std::vector<Tone> tones(const std::vector<float>& s, int gap) {
  std::vector<Tone> found;
  int first = -1;
  int last = -1;
  for (int i = 0; i < static_cast<int>(s.size()); ++i) {
    if (s[i] == 0.0f) continue;
    if (first >= 0 && i - last > gap) {
      found.push_back({first / double(RATE), (last - first + 1) / double(RATE)});
      first = -1;
    }
    if (first < 0) first = i;
    last = i;
  }
  if (first >= 0) found.push_back({first / double(RATE), (last - first + 1) / double(RATE)});
  return found;
}

int sampleAt(int64_t clock) {
  return static_cast<int>(clock * RATE / pc::CLOCK_HZ);
}

TEST_F(SpeakerSynth, OneFrameBeepHasItsPitchLengthAndPlace) {
  const int64_t start = pc::CLOCK_HZ / 10;
  event(start, 1331, true);
  event(start + FRAME, 1331, false);
  const std::vector<float> s = render(RATE / 2);
  const std::vector<Tone> found = tones(s, 4);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].start, 0.1, 1.5 / RATE);  // the edge shapes the sample before it
  EXPECT_NEAR(found[0].length, 1.0 / 70, 0.0005);
  const double expected = double(pc::CLOCK_HZ) / 1331;  // 896.5 Hz
  EXPECT_NEAR(pitchHz(s, sampleAt(start), sampleAt(start + FRAME)), expected, expected * 0.001);
}

// The chime: three beeps back to back, the speaker off and on again a few
// microseconds apart between them. No gap, each pitch right, each beep a frame.
TEST_F(SpeakerSynth, ChimeTonesFollowWithoutAGap) {
  const uint16_t divisors[] = {2662, 1331, 1774};
  int64_t clock = 1000;
  for (uint16_t divisor : divisors) {
    event(clock, divisor, true);
    event(clock + FRAME, divisor, false);
    clock += FRAME + 12;  // about 10 microseconds of the program's work
  }
  const std::vector<float> s = render(RATE / 10);
  const std::vector<Tone> found = tones(s, 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].length, 3.0 / 70, 0.0005);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int64_t from = 1000 + i * (FRAME + 12);
    const double expected = double(pc::CLOCK_HZ) / divisors[i];
    EXPECT_NEAR(pitchHz(s, sampleAt(from) + 2, sampleAt(from + FRAME) - 2), expected,
                expected * 0.001);
  }
}

// A new divisor while the gate stays open (the fanfare) changes the pitch
// without a break in the wave.
TEST_F(SpeakerSynth, PitchChangesWhileSounding) {
  event(0, 26620, true);
  event(FRAME, 2662, true);
  event(3 * FRAME, 2662, false);
  const std::vector<float> s = render(RATE / 10);
  ASSERT_EQ(tones(s, 1).size(), 1u);
  const double high = double(pc::CLOCK_HZ) / 2662;
  EXPECT_NEAR(pitchHz(s, sampleAt(FRAME + 26620), sampleAt(3 * FRAME)), high, high * 0.001);
}

// Band-limited edges never swing past the wave's own level, silence is exact
// zero, and tones too high to hear give nothing rather than aliases.
TEST_F(SpeakerSynth, LevelsStayWithinTheVolume) {
  event(0, 100, true);          // 11.9 kHz
  event(FRAME, 40, true);       // 29.8 kHz: silent
  event(2 * FRAME, 917, true);  // the highest tone of the fanfare
  event(3 * FRAME, 917, false);
  const std::vector<float> s = render(RATE / 10);
  for (float v : s) ASSERT_LE(std::fabs(v), VOLUME * 1.0001f);
  for (int i = sampleAt(FRAME) + 2; i < sampleAt(2 * FRAME) - 1; ++i) ASSERT_EQ(s[i], 0.0f) << i;
  for (int i = sampleAt(3 * FRAME) + 2; i < static_cast<int>(s.size()); ++i) {
    ASSERT_EQ(s[i], 0.0f) << i;
  }
}

// An 11.8 kHz square's 3rd and 5th harmonics fold back to about 12.6 and
// 11.1 kHz; sampled naively the 3rd would stand less than 10 dB below the tone.
TEST_F(SpeakerSynth, HighTonesDoNotAlias) {
  const uint16_t divisor = 101;  // 11814 Hz, odd so that both halves differ
  event(0, divisor, true);
  const std::vector<float> s = render(RATE);
  const double f = double(pc::CLOCK_HZ) / divisor;
  auto magnitude = [&](double hz) {
    double re = 0.0;
    double im = 0.0;
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);  // Hann window
      re += w * s[i] * std::cos(2.0 * std::numbers::pi * hz * i / RATE);
      im -= w * s[i] * std::sin(2.0 * std::numbers::pi * hz * i / RATE);
    }
    return std::sqrt(re * re + im * im);
  };
  const double fundamental = magnitude(f);
  const double alias3 = magnitude(RATE - 3 * f);  // 3rd harmonic folded at Nyquist
  const double alias5 = magnitude(5 * f - RATE);  // 5th harmonic folded at the rate
  EXPECT_LT(20 * std::log10(alias3 / fundamental), -20.0);
  EXPECT_LT(20 * std::log10(alias5 / fundamental), -30.0);
}

// With an odd divisor the timer's output stays high one clock longer than
// low, so a tone of whole periods leaves as much sound above zero as one clock
// at full volume for each period; the band-limited edges keep that area.
// Swapped halves would leave the same area below zero.
TEST_F(SpeakerSynth, OddDivisorsSoundLongerHighThanLow) {
  struct Case {
    uint16_t divisor;
    double clocksAboveZero;  // per period
  };
  const Case cases[] = {{1331, 1.0}, {101, 1.0}, {1332, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    hosts::startSpeakerSynth(RATE, 0, VOLUME);
    const int periods = 1000;
    event(977, c.divisor, true);
    event(977 + int64_t{periods} * c.divisor, c.divisor, false);
    const std::vector<float> s = render(sampleAt(977 + int64_t{periods} * c.divisor) + 10);
    double area = 0.0;  // in samples at full volume
    for (float v : s) area += v / VOLUME;
    const double expected = periods * c.clocksAboveZero * RATE / pc::CLOCK_HZ;
    EXPECT_NEAR(area, expected, 0.5);
  }
}

// Rendering in pieces of any size gives the same samples as in one piece, so
// an edge on a piece's border shapes both sides of it.
TEST_F(SpeakerSynth, PiecesJoinSeamlessly) {
  auto schedule = [] {
    event(977, 1331, true);
    event(977 + FRAME, 1774, true);
    event(977 + 2 * FRAME, 1774, false);
  };
  schedule();
  const std::vector<float> whole = render(3000);
  for (int piece : {1, 7, 512}) {
    SCOPED_TRACE(piece);
    hosts::startSpeakerSynth(RATE, 0, VOLUME);
    schedule();
    std::vector<float> joined;
    while (joined.size() < whole.size()) {
      std::vector<float> part = render(piece);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    joined.resize(whole.size());
    EXPECT_EQ(joined, whole);
  }
}

// A change that arrives after its time has been rendered sounds at once, and
// moving the time line puts the next sample at the machine time given.
TEST_F(SpeakerSynth, LateChangesAndMovingTheTimeLine) {
  render(480);
  EXPECT_FALSE(hosts::speakerSynthBusy());
  event(100, 1331, true);
  EXPECT_TRUE(hosts::speakerSynthBusy());
  std::vector<float> s = render(10);
  EXPECT_GT(std::fabs(s[1]), 0.0f);
  event(200, 1331, false);
  render(10);
  EXPECT_FALSE(hosts::speakerSynthBusy());

  hosts::moveSpeakerSynth(5 * pc::CLOCK_HZ);
  EXPECT_EQ(hosts::speakerSynthClock(), 5 * pc::CLOCK_HZ);
  event(5 * pc::CLOCK_HZ + pc::CLOCK_HZ / 100, 1331, true);
  s = render(RATE / 50);
  const std::vector<Tone> found = tones(s, 4);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].start, 0.01, 1.5 / RATE);
}

TEST_F(SpeakerSynth, FullQueueRefusesChanges) {
  int accepted = 0;
  while (hosts::queueSpeakerEvent(pc::SpeakerEvent{accepted, 1331, accepted % 2 == 0})) {
    ++accepted;
    ASSERT_LT(accepted, 100000);
  }
  EXPECT_GT(accepted, 100);
  render(10);
  EXPECT_TRUE(hosts::queueSpeakerEvent(pc::SpeakerEvent{accepted, 1331, false}));
}

}  // namespace
