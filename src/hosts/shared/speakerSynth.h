// The PC speaker as sound: the machine's time-stamped speaker changes in,
// samples out. While the speaker sounds it gives the timer's square wave
// (1,193,182 / divisor Hz), each edge placed at its exact machine time and
// band-limited so that high tones do not alias. Fed from one thread, rendered
// from another: the caller keeps the two apart (the audio device's lock).
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace hosts {

constexpr float DEFAULT_VOLUME = 0.2f;  // the square wave's amplitude, full scale 1

// Starts a fresh time line: sample 0 lies at machine time `originClock`.
void startSpeakerSynth(int sampleRate, int64_t originClock, float volume);
// A speaker change, in time order. Returns false (and drops it) when the
// queue is full, which only a stalled renderer can cause.
bool queueSpeakerEvent(const pc::SpeakerEvent& event);
// The next `count` samples of the time line.
void renderSpeaker(float* out, int count);
// Machine time of the next sample to be rendered.
int64_t speakerSynthClock();
// True while a tone sounds or a change is waiting.
bool speakerSynthBusy();
// Moves the time line so that the next sample lies at `clock`; for keeping the
// sound's delay behind the machine when the audio device's clock drifts;
// while not busy no tone changes its length.
void moveSpeakerSynth(int64_t clock);
// From the next sample on, the time line runs `partsPerMillion` faster than
// the sample rate says (slower when negative), so that it can follow a sound
// card whose clock drifts by changes of pace too small to hear.
void setSpeakerSynthPace(int partsPerMillion);
void resetSpeakerSynthState();

}  // namespace hosts
