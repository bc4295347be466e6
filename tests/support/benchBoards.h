// The positions the benchmarks measure and the tests reuse: the default start
// and a crowded board, about seven squares in ten holding a stone, laid out by
// a fixed generator of its own so that the game's random sequence is left alone.
#pragma once

#include <cstdint>

// A fresh default game (8 x 8, all settings at their defaults), White to move.
void setUpDefaultBoard();
// A size x size board at the default settings filled square by square from
// `seed`, White to move.
void setUpCrowdedBoard(int16_t size = 19, uint32_t seed = 12345);
