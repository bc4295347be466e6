// The machine's time as the real clock gives it: a monotonic clock counted in
// the timer's input periods from the moment the machine was switched on.
// Readable from any thread once started.
#pragma once

#include <cstdint>

namespace desktop {

constexpr int64_t CLOCKS_PER_MILLISECOND = 1193;  // 1,193,182 / 1000, rounded down

// From now on realClock() counts from `clockNow`.
void startRealClock(int64_t clockNow);
int64_t realClock();
void resetRealClockState();

}  // namespace desktop
