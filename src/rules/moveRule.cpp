#include "rules/moveRule.h"

#include "rules/board.h"

int16_t neighbourCounts[8];
int16_t moveGain = 0;
int16_t whiteScore = 0;
int16_t blackScore = 0;

void countNeighbours(int index) {
  for (int16_t& count : neighbourCounts) count = 0;
  const int above = index - rowStride;
  const int below = index + rowStride;
  // Code AND 7 gives every cell code its own slot: 0, 1, 2 and 4 for BLOCKED.
  ++neighbourCounts[cells[above - 1] & 7];
  ++neighbourCounts[cells[above] & 7];
  ++neighbourCounts[cells[above + 1] & 7];
  ++neighbourCounts[cells[index - 1] & 7];
  ++neighbourCounts[cells[index + 1] & 7];
  ++neighbourCounts[cells[below - 1] & 7];
  ++neighbourCounts[cells[below] & 7];
  ++neighbourCounts[cells[below + 1] & 7];
}

int16_t tryMove(int16_t column, int16_t row, int16_t side, int16_t commit) {
  moveGain = 0;
  const int move = gridIndex(column, row);
  if (cells[move] != EMPTY) return 0;

  const int16_t opponent = static_cast<int16_t>(3 - side);
  countNeighbours(move);
  if (neighbourCounts[opponent] == 0) return 0;
  if (neighbourCounts[side] == 0) return 0;

  cells[move] = side;
  int gain = squareValues[move];

  // Every decision is taken on the board as it stands after the placement;
  // the new states wait in nextCells so that the changes land together.
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      const int i = gridIndex(c, r);
      const int16_t code = cells[i];
      nextCells[i] = code;
      // A ring or pattern square never changes, so its neighbours are not
      // counted: for a corner move they would lie outside the grid.
      if (code == BLOCKED || i == move) continue;
      countNeighbours(i);
      const int mine = neighbourCounts[side];
      if (code == opponent) {
        if (mine >= gameSettings.opponentFlipThreshold) {
          nextCells[i] = side;
          gain += 2 * squareValues[i];
        }
      } else if (code == side) {
        if (mine >= gameSettings.selfFlipThreshold) {
          nextCells[i] = opponent;
          gain -= 2 * squareValues[i];
        }
      } else if (mine >= gameSettings.emptyFlipThreshold) {
        nextCells[i] = side;
        gain += squareValues[i];
      }
    }
  }
  // Nine squares of at most 9 points each keep the gain within -143..153.
  moveGain = static_cast<int16_t>(gain);

  if (commit == 1) {
    for (int r = row - 1; r <= row + 1; ++r) {
      for (int c = column - 1; c <= column + 1; ++c)
        cells[gridIndex(c, r)] = nextCells[gridIndex(c, r)];
    }
  } else {
    cells[move] = EMPTY;
  }
  return 1;
}

int16_t countLegalMoves() {
  int16_t count = 0;
  for (int16_t r = 1; r <= gameSettings.boardRows; ++r) {
    for (int16_t c = 1; c <= gameSettings.boardColumns; ++c) {
      if (cells[gridIndex(c, r)] == EMPTY && tryMove(c, r, sideToMove, 0) == 1) ++count;
    }
  }
  return count;
}

void computeScores() {
  // At most 361 squares of at most 9 points: the totals stay below 1000.
  int white = 0;
  int black = 0;
  for (int r = 1; r <= gameSettings.boardRows; ++r) {
    for (int c = 1; c <= gameSettings.boardColumns; ++c) {
      const int i = gridIndex(c, r);
      if (cells[i] == WHITE) white += squareValues[i];
      if (cells[i] == BLACK) black += squareValues[i];
    }
  }
  whiteScore = static_cast<int16_t>(white);
  blackScore = static_cast<int16_t>(black);
}

void resetMoveRuleState() {
  for (int16_t& count : neighbourCounts) count = 0;
  moveGain = 0;
  whiteScore = 0;
  blackScore = 0;
}
