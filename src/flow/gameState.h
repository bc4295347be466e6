// The game's state as the fields of one JSON object: the settings, the board,
// the scores, the side to move and the keys the program last read. The
// headless runner's state lines, the recordings' end checks and the fuzzer's
// reports all write it from here.
#pragma once

#include <string>

// Adds the game's fields to an object being written, each as `,"name":value`,
// named as the program names them.
void addGameState(std::string& line);
