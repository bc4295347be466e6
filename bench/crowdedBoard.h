// A crowded position on the largest board for the benchmarks: about seven
// squares in ten hold a stone, laid out by a fixed generator of its own so the
// game's random sequence is left alone.
#pragma once

#include <cstdint>

#include "rules/board.h"

inline void setUpCrowdedBoard() {
  gameSettings = GameSettings{};
  gameSettings.boardColumns = 19;
  gameSettings.boardRows = 19;
  rowStride = 21;
  setUpBoard();
  uint32_t state = 12345;
  for (int r = 1; r <= 19; ++r) {
    for (int c = 1; c <= 19; ++c) {
      state = state * 1103515245u + 12345u;
      const uint32_t roll = (state >> 16) % 10;
      cells[gridIndex(c, r)] = roll < 3 ? EMPTY : roll < 6 ? WHITE : BLACK;
    }
  }
  sideToMove = WHITE;
}

inline void setUpDefaultBoard() {
  gameSettings = GameSettings{};
  rowStride = 10;
  setUpBoard();
  sideToMove = WHITE;
}
