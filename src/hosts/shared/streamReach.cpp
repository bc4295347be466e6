/*
 * Bounds how often and how long after an input or a stream line a host tells its reach, and turns
 * a reach into the moment a follower may run to.
 */
#include "hosts/shared/streamReach.h"

#include "hosts/shared/script.h"

namespace hosts {

bool ReachTeller::tellAt(int64_t lastInput, int64_t clock) {
  if (lastInput < 0) return false;
  // A new input renews the count, but toldClock_ stays, so the clocks told keep rising from one
  // input to the next.
  if (lastInput != input_) {
    input_ = lastInput;
    told_ = 0;
  }
  if (told_ >= REACHES_PER_LINE || clock <= toldClock_ || clock < lastInput ||
      clock - lastInput > REACH_AFTER_INPUT)
    return false;
  ++told_;
  toldClock_ = clock;
  return true;
}

bool reachAllowed(int64_t lineClock, int told, int64_t lastTold, int64_t clock) {
  return told < REACHES_PER_LINE && clock >= lineClock && clock > lastTold &&
         clock - lineClock <= REACH_AFTER_INPUT;
}

std::string reachMessage(int64_t clock) {
  return "reach " + clockWord(clock);
}

bool readReach(std::string_view argument, int64_t& clock) {
  return parseClockWord(argument, clock);
}

int64_t followedReach(std::string_view argument, int64_t lineClock) {
  int64_t clock = 0;
  if (!readReach(argument, clock) || clock <= lineClock || clock - lineClock > REACH_AFTER_INPUT)
    return -1;
  return clock - 1;
}

}  // namespace hosts
