// The state of the machine and the game as one line of JSON: what a script's
// `state` writes and what a recording's end check expects.
#pragma once

#include <string>

namespace hosts {

// The machine's time, video mode, random draws and speaker changes so far,
// then the game's fields.
std::string stateLine();

// Where two state lines part: the first field whose value differs, and for
// the board the first row that differs, as "NAME: recorded A, now B"; empty
// when they are the same.
std::string stateDifference(const std::string& recorded, const std::string& now);

}  // namespace hosts
