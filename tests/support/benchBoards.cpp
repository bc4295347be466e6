/*
 * Resets the settings and sets the row stride before setUpBoard runs, then gives White the move.
 */
#include "support/benchBoards.h"

#include "rules/board.h"

void setUpDefaultBoard() {
  gameSettings = GameSettings{};
  rowStride = 10;
  setUpBoard();
  sideToMove = WHITE;
}

void setUpCrowdedBoard(int16_t size, uint32_t seed) {
  gameSettings = GameSettings{};
  gameSettings.boardColumns = size;
  gameSettings.boardRows = size;
  rowStride = static_cast<int16_t>(size + 2);
  setUpBoard();
  uint32_t state = seed;
  for (int r = 1; r <= size; ++r) {
    for (int c = 1; c <= size; ++c) {
      state = state * 1103515245u + 12345u;
      // Low bits of this generator repeat quickly, so bits 16 up decide: 0-2 empty, 3-5 White, 6-9
      // Black.
      const uint32_t roll = (state >> 16) % 10;
      cells[gridIndex(c, r)] = roll < 3 ? EMPTY : roll < 6 ? WHITE : BLACK;
    }
  }
  sideToMove = WHITE;
}
