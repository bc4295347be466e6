// How far a follower's machine keeps behind the host's stream: room for the
// network's delay to change from line to line, learnt from the lines as they
// come, so that a steady connection shows a guest's own key soon and a
// jittery one makes no line come for a moment the machine has passed.
#pragma once

#include <cstdint>

namespace hosts {

class FollowMargin {
 public:
  // The margin is `leastClocks` at least, and twice the most a line has
  // lately come later than the one before it would have it come; that
  // lateness halves every 5 s of real time. At most 500 ms.
  explicit FollowMargin(int64_t leastClocks) : least_(leastClocks) {}

  // The margin once a line for machine time `lineClock` has arrived at
  // `arrivalClock` (a steady clock no holding moves, in machine clocks).
  int64_t afterLine(int64_t arrivalClock, int64_t lineClock);
  // A check beside the line before it (the same moment) is the longer line
  // and comes a moment after it; it is met whenever it comes, so it sets no
  // pace and holds the machine no further back.
  bool besideLast(int64_t lineClock) const {
    return lastArrival_ >= 0 && lineClock == lastLineClock_;
  }

 private:
  int64_t least_;
  int64_t lastArrival_ = -1;
  int64_t lastLineClock_ = 0;
  double lateness_ = 0;  // the most a line came late lately, in clocks
};

}  // namespace hosts
