#include "hosts/shared/followMargin.h"

#include <algorithm>
#include <cmath>

#include "hosts/shared/realClock.h"

namespace hosts {

namespace {

constexpr int64_t MOST_MARGIN = 500 * CLOCKS_PER_MILLISECOND;
constexpr double LATENESS_HALF_LIFE_MS = 5000;

}  // namespace

// A line should come as long after the one before as the host's machine took
// between them; what it comes later than that is the network's jitter.
int64_t FollowMargin::afterLine(int64_t arrivalClock, int64_t lineClock) {
  if (lastArrival_ >= 0) {
    const int64_t late = (arrivalClock - lastArrival_) - (lineClock - lastLineClock_);
    const double elapsedMs = static_cast<double>(arrivalClock - lastArrival_) /
                             static_cast<double>(CLOCKS_PER_MILLISECOND);
    lateness_ *= std::exp2(-elapsedMs / LATENESS_HALF_LIFE_MS);
    lateness_ = std::max(lateness_, static_cast<double>(late));
  }
  lastArrival_ = arrivalClock;
  lastLineClock_ = lineClock;
  return std::clamp(least_ + static_cast<int64_t>(2 * lateness_), least_, MOST_MARGIN);
}

}  // namespace hosts
