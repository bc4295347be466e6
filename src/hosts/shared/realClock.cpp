/*
 * Turns a steady nanosecond count into machine clock periods: the time since startInstant, scaled
 * and added to startClock. Moving the line changes startClock alone. The time of day is read apart
 * from this, from the calendar clock.
 */
#include "hosts/shared/realClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "hosts/shared/folders.h"
#include "hosts/shared/script.h"
#include "pc/host.h"

namespace hosts {

namespace {

int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::atomic<int64_t (*)()> source{steadyNanoseconds};
int64_t startInstant = steadyNanoseconds();
std::atomic<int64_t> startClock{0};

}  // namespace

// Call this before other threads read the clock: startInstant is a plain variable, not an atomic
// one.
void startRealClock(int64_t clockNow) {
  startInstant = source.load()();
  startClock = clockNow;
}

int64_t realClock() {
  const int64_t nanoseconds = source.load()() - startInstant;
  // Whole seconds and the rest apart, so that the product stays far inside 64 bits.
  const int64_t seconds = nanoseconds / 1000000000;
  const int64_t rest = nanoseconds % 1000000000;
  return startClock.load() + seconds * pc::CLOCK_HZ + rest * pc::CLOCK_HZ / 1000000000;
}

void moveRealClock(int64_t clocks) {
  startClock += clocks;
}

// startInstant still belongs to the old source, so startRealClock must follow a change.
void setRealClockSource(int64_t (*nanoseconds)()) {
  source = nanoseconds != nullptr ? nanoseconds : steadyNanoseconds;
}

int64_t localTimeOfDayClocks() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = localTime(now);
  return clocksOfTimeOfDay(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace hosts
