#include "hosts/shared/speakerClock.h"

#include <algorithm>

#include "hosts/shared/speakerSynth.h"

namespace hosts {

namespace {

constexpr int64_t ROOM_AHEAD = 16 * CLOCKS_PER_MILLISECOND;
// The device's clock is followed by changes of the sound's pace of at most
// 0.02%, which no ear hears and no tone's pitch shows, taking out a
// millisecond of drift in about five seconds, more than a real device drifts.
// In silence the line is put back in place at once; only a line that has run
// out of room (a stalled machine) jumps during a tone.
constexpr int64_t SILENT_SETTLE = CLOCKS_PER_MILLISECOND / 2;
constexpr int64_t MOST_PACE = 200;  // parts per million
constexpr int64_t PACE_PER_CLOCK_OF_DRIFT = 1;

}  // namespace

void followSoundClock(int64_t blockReal, int64_t delay) {
  const int64_t target = blockReal - delay;
  const int64_t drift = speakerSynthClock() - target;
  if (!speakerSynthBusy()) {
    if (drift > SILENT_SETTLE || drift < -SILENT_SETTLE) moveSpeakerSynth(target);
  } else if (drift > ROOM_AHEAD || drift < -delay) {
    moveSpeakerSynth(target);
  }
  const int64_t pace = std::clamp(-drift * PACE_PER_CLOCK_OF_DRIFT, -MOST_PACE, MOST_PACE);
  setSpeakerSynthPace(speakerSynthBusy() ? static_cast<int>(pace) : 0);
}

}  // namespace hosts
