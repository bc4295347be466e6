#include "hosts/shared/speakerSynth.h"

#include <algorithm>

namespace hosts {

namespace {

constexpr int QUEUE_SIZE = 1024;
// Above about 16 kHz a small speaker gives nothing one could hear; such
// divisors are played as silence rather than as aliases.
constexpr int64_t SMALLEST_AUDIBLE_DIVISOR = 75;

int sampleRate = 48000;
// The time line's pace, in thousandths of a sample a machine second: the
// sample rate itself, less what a faster running line takes off.
constexpr int64_t RATE_UNITS = 1000;
int64_t scaledRate = 48000 * RATE_UNITS;
int64_t originClock = 0;
// The sample being finished next; the one before it is held back and is the
// next to go out.
int64_t sampleIndex = 1;
float amplitude = DEFAULT_VOLUME;

pc::SpeakerEvent queue[QUEUE_SIZE];
int queueHead = 0;
int queueCount = 0;

int64_t divisor = 65536;
bool oscillating = false;
bool highHalf = false;
int64_t nextEdgeClock = 0;
float level = 0.0f;
// Held back so that an edge can still shape it.
float heldSample = 0.0f;

// Mode 3 of the timer: with an odd divisor the output stays high one clock
// longer than low.
int64_t halfPeriod(bool high) {
  return high ? (divisor + 1) / 2 : divisor / 2;
}

constexpr int64_t SCALED_CLOCK_HZ = pc::CLOCK_HZ * RATE_UNITS;

// Machine time `clock` on the sample line, as a numerator over SCALED_CLOCK_HZ.
int64_t sampleNumerator(int64_t clock) {
  return (clock - originClock) * scaledRate;
}

// A jump of `height` at machine time `clock`, which lies after the held
// sample and no later than the one being finished. The polynomial
// band-limited step spreads it over the two.
void step(int64_t clock, float height, float& correction) {
  const int64_t after = sampleIndex * SCALED_CLOCK_HZ - sampleNumerator(clock);
  double t = static_cast<double>(after) / static_cast<double>(SCALED_CLOCK_HZ);
  t = std::clamp(t, 0.0, 0.999999);
  heldSample += height * static_cast<float>(t * t / 2.0);
  correction -= height * static_cast<float>((1.0 - t) * (1.0 - t) / 2.0);
  level += height;
}

// A change that arrives too late for its own time sounds at the earliest time
// still open.
int64_t openClock(int64_t clock) {
  const int64_t earliest = originClock + ((sampleIndex - 1) * SCALED_CLOCK_HZ) / scaledRate + 1;
  return std::max(clock, earliest);
}

void apply(const pc::SpeakerEvent& event, float& correction) {
  const int64_t at = openClock(event.clock);
  divisor = event.divisor == 0 ? 65536 : event.divisor;
  const bool audible = event.on && divisor >= SMALLEST_AUDIBLE_DIVISOR;
  if (audible && !oscillating) {
    // The timer's output starts high when the gate opens.
    oscillating = true;
    highHalf = true;
    step(at, amplitude - level, correction);
    nextEdgeClock = at + halfPeriod(true);
  } else if (!audible && oscillating) {
    oscillating = false;
    step(at, -level, correction);
  }
  // A new divisor while sounding takes over from the next edge on; the half
  // period under way ends as it began.
}

}  // namespace

void startSpeakerSynth(int rate, int64_t origin, float volume) {
  resetSpeakerSynthState();
  sampleRate = rate;
  scaledRate = rate * RATE_UNITS;
  originClock = origin;
  amplitude = volume;
}

bool queueSpeakerEvent(const pc::SpeakerEvent& event) {
  if (queueCount == QUEUE_SIZE) return false;
  queue[(queueHead + queueCount) % QUEUE_SIZE] = event;
  ++queueCount;
  return true;
}

void renderSpeaker(float* out, int count) {
  for (int i = 0; i < count; ++i) {
    float correction = 0.0f;
    const int64_t limit = sampleIndex * SCALED_CLOCK_HZ;
    for (;;) {
      const bool eventDue = queueCount > 0 && sampleNumerator(queue[queueHead].clock) <= limit;
      const bool edgeDue = oscillating && sampleNumerator(nextEdgeClock) <= limit;
      if (!eventDue && !edgeDue) break;
      if (edgeDue && (!eventDue || nextEdgeClock <= queue[queueHead].clock)) {
        const float target = highHalf ? -amplitude : amplitude;
        step(nextEdgeClock, target - level, correction);
        highHalf = !highHalf;
        nextEdgeClock += halfPeriod(highHalf);
      } else {
        apply(queue[queueHead], correction);
        queueHead = (queueHead + 1) % QUEUE_SIZE;
        --queueCount;
      }
    }
    out[i] = heldSample;
    heldSample = level + correction;
    ++sampleIndex;
  }
}

int64_t speakerSynthClock() {
  return originClock + ((sampleIndex - 1) * SCALED_CLOCK_HZ) / scaledRate;
}

bool speakerSynthBusy() {
  return oscillating || queueCount > 0;
}

void moveSpeakerSynth(int64_t clock) {
  originClock = clock;
  sampleIndex = 1;
}

void setSpeakerSynthPace(int partsPerMillion) {
  moveSpeakerSynth(speakerSynthClock());
  scaledRate = sampleRate * RATE_UNITS - int64_t{sampleRate} * partsPerMillion / 1000;
}

void resetSpeakerSynthState() {
  sampleRate = 48000;
  scaledRate = 48000 * RATE_UNITS;
  originClock = 0;
  sampleIndex = 1;
  amplitude = DEFAULT_VOLUME;
  queueHead = 0;
  queueCount = 0;
  divisor = 65536;
  oscillating = false;
  highHalf = false;
  nextEdgeClock = 0;
  level = 0.0f;
  heldSample = 0.0f;
}

}  // namespace hosts
