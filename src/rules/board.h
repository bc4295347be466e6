// The game's data: cell codes, the four grids, the settings, the shared game
// state, and the set-up of a new board.
#pragma once

#include <cstdint>

constexpr int16_t EMPTY = 0;
constexpr int16_t WHITE = 1;
constexpr int16_t BLACK = 2;
constexpr int16_t BLOCKED = -4;

constexpr int GRID_SIZE = 1000;
extern int16_t cells[GRID_SIZE];
extern int16_t squareValues[GRID_SIZE];
extern int16_t nextCells[GRID_SIZE];
extern int16_t savedCells[GRID_SIZE];

struct GameSettings {
  int16_t boardColumns = 8;
  int16_t boardRows = 8;
  int16_t opponentFlipThreshold = 3;
  int16_t emptyFlipThreshold = 3;
  int16_t selfFlipThreshold = 4;
  int16_t edgeValue = 3;
  int16_t cornerValue = 9;
  int16_t iqLevel = 2;
  int16_t cursorEnabled = 1;
  int16_t mouseEnabled = 1;
  int16_t demoMode = 0;
  int16_t twoPlayerMode = 0;
  int16_t pattern = 0;
};
extern GameSettings gameSettings;
extern int16_t rowStride;
extern int16_t startCursor;

// Shared game state: the side to move and the game cursor (1-based).
extern int16_t sideToMove;
extern int16_t cursorColumn;
extern int16_t cursorRow;

inline int gridIndex(int column, int row) {
  return row * rowStride + column;
}

void setUpBoard();
// Everything of this module back to its power-on state.
void resetBoardState();
