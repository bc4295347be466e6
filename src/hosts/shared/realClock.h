// Machine time as the real clock gives it: a monotonic clock counted in the
// timer's input periods, from the moment it was started. The hosts that hold
// the machine to the real clock move this line when they give up catching up
// (a stalled process), and the sound follows it. Readable from any thread
// once started.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace hosts {

constexpr int64_t CLOCKS_PER_MILLISECOND = pc::CLOCK_HZ / 1000;  // rounded down

// From now on realClock() counts from `clockNow`.
void startRealClock(int64_t clockNow);
int64_t realClock();
// Moves the line by `clocks` (later real moments then stand for earlier
// machine times when negative).
void moveRealClock(int64_t clocks);
// Where the real clock is read from: nanoseconds on any steady scale. Tests
// of the pacing give a clock of their own; nullptr gives back the system's.
void setRealClockSource(int64_t (*nanoseconds)());

// The time of day of the local clock now, in clock periods since midnight on
// the BIOS day's scale: what the PC's clock starts from when it is switched on.
int64_t localTimeOfDayClocks();

}  // namespace hosts
