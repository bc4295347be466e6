/*
 * Holds the grids and game state that the move rule, renderer and checker share, and lays out a
 * new board in them. Each grid is a flat array addressed through gridIndex, and a ring of BLOCKED
 * cells lets neighbour reads around a board square go without bounds tests. setUpBoard works from
 * gameSettings and rowStride, so both must be set first.
 */
#include "rules/board.h"

int16_t cells[GRID_SIZE];
int16_t squareValues[GRID_SIZE];
int16_t nextCells[GRID_SIZE];
int16_t savedCells[GRID_SIZE];

GameSettings gameSettings;
int16_t rowStride = 10;
int16_t startCursor = 0;

int16_t sideToMove = 0;
int16_t cursorColumn = 0;
int16_t cursorRow = 0;

void setUpBoard() {
  const int columns = gameSettings.boardColumns;
  const int rows = gameSettings.boardRows;
  const int16_t edge = gameSettings.edgeValue;

  startCursor = static_cast<int16_t>(columns / 2 + 1);
  gameSettings.demoMode = 0;

  for (int c = 1; c <= columns; ++c) {
    cells[gridIndex(c, 0)] = BLOCKED;
    cells[gridIndex(c, rows + 1)] = BLOCKED;
    for (int r = 1; r <= rows; ++r) {
      cells[gridIndex(c, r)] = EMPTY;
      squareValues[gridIndex(c, r)] = 1;
    }
    squareValues[gridIndex(c, 1)] = edge;
    squareValues[gridIndex(c, rows)] = edge;
  }
  // Rows 0 and rows + 1 are included to close the ring's four corners.
  for (int r = 0; r <= rows + 1; ++r) {
    cells[gridIndex(0, r)] = BLOCKED;
    cells[gridIndex(columns + 1, r)] = BLOCKED;
    squareValues[gridIndex(1, r)] = edge;
    squareValues[gridIndex(columns, r)] = edge;
  }
  // Both edge passes wrote the corners too, so their own value must come last.
  squareValues[gridIndex(1, 1)] = gameSettings.cornerValue;
  squareValues[gridIndex(columns, 1)] = gameSettings.cornerValue;
  squareValues[gridIndex(1, rows)] = gameSettings.cornerValue;
  squareValues[gridIndex(columns, rows)] = gameSettings.cornerValue;

  if (gameSettings.pattern != 0) {
    // The step must stay positive for the loops to end: pattern 1 gives 5, pattern 4 gives 2.
    const int step = 6 - gameSettings.pattern;
    for (int c = 2; c <= columns; c += step) {
      for (int r = 2; r <= rows; r += step) cells[gridIndex(c, r)] = BLOCKED;
    }
  }

  // The starting stones go on last, so they win over any pattern square.
  const int a = columns / 2;
  // On 8 columns a and b are both 4, so the stones take columns 3 to 6; on 9, b is 5 and column 5
  // gets none.
  const int b = columns - a;
  const int h = rows / 2;
  const int k = rows - h;
  cells[gridIndex(a - 1, h - 1)] = BLACK;
  cells[gridIndex(a, h)] = WHITE;
  cells[gridIndex(b + 1, k + 1)] = WHITE;
  cells[gridIndex(b + 2, k + 2)] = BLACK;
  cells[gridIndex(a - 1, k + 2)] = WHITE;
  cells[gridIndex(a, k + 1)] = BLACK;
  cells[gridIndex(b + 1, h)] = BLACK;
  cells[gridIndex(b + 2, h - 1)] = WHITE;
}

void resetBoardState() {
  for (int i = 0; i < GRID_SIZE; ++i) {
    cells[i] = 0;
    squareValues[i] = 0;
    nextCells[i] = 0;
    savedCells[i] = 0;
  }
  gameSettings = GameSettings{};
  // Matches the default 8 columns plus the two ring columns.
  rowStride = 10;
  startCursor = 0;
  sideToMove = 0;
  cursorColumn = 0;
  cursorRow = 0;
}
