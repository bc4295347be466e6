// How far a follower may run ahead of its margin behind the stream. For a
// moment after each input the host tells its followers, at its machine's
// waits, the time its machine has reached with every line before it sent, so
// that a follower shows the answer to an input (a guest's own key) as soon as
// the host has given it, instead of a margin later. The server holds a host
// to the same bounds as the host holds itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host.h"

namespace hosts {

// A host tells its reach for this much machine time after each input: enough
// to answer a key and draw the answer at the next frame.
constexpr int64_t REACH_AFTER_INPUT = pc::CLOCK_HZ / 10;
// And at most this many times after each line of its stream.
constexpr int REACHES_PER_LINE = 8;

// The host's side: when to tell.
class ReachTeller {
 public:
  // The host's machine waits at `clock`, its last input having entered at
  // `lastInput` (-1: none yet); true when it should tell `clock` now.
  bool tellAt(int64_t lastInput, int64_t clock);

 private:
  int64_t input_ = -1;
  int told_ = 0;
  int64_t toldClock_ = -1;
};

// May a host tell it has reached `clock`, its stream's last line being at
// `lineClock`, having told `told` reaches since that line, the last at
// `lastTold` (-1: none)? Each is later than the one before, not before the
// line, and within REACH_AFTER_INPUT of it.
bool reachAllowed(int64_t lineClock, int told, int64_t lastTold, int64_t clock);

// The message a host sends, "reach @CLOCK", and the reading of its argument.
std::string reachMessage(int64_t clock);
bool readReach(std::string_view argument, int64_t& clock);
// A follower's reading of a reach after the stream's last line at
// `lineClock`: the moment its machine may run on to, just before the one
// told, since a line for that moment itself may still come; -1 for a word
// that takes it no further than the line, or that the server lets no host
// send.
int64_t followedReach(std::string_view argument, int64_t lineClock);

}  // namespace hosts
