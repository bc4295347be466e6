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

namespace {

// What a move needs to decide the squares of its block.
struct Mover {
  int16_t side;
  int16_t opponent;
  int captureAt;
  int claimAt;
  int selfFlipAt;
};

// One block square under the three rules, given the mover's stones around it;
// writes its new state into nextCells and returns what it adds to the gain.
inline int decideSquare(const Mover& m, int index, int16_t code, int mine) {
  nextCells[index] = code;
  if (code == m.opponent) {
    if (mine < m.captureAt) return 0;
    nextCells[index] = m.side;
    return 2 * squareValues[index];
  }
  if (code == m.side) {
    if (mine < m.selfFlipAt) return 0;
    nextCells[index] = m.opponent;
    return -2 * squareValues[index];
  }
  if (code == EMPTY && mine >= m.claimAt) {
    nextCells[index] = m.side;
    return squareValues[index];
  }
  return 0;
}

inline int moverStonesAround(int index, int stride, int16_t side) {
  const int above = index - stride;
  const int below = index + stride;
  return (cells[above - 1] == side) + (cells[above] == side) + (cells[above + 1] == side) +
         (cells[index - 1] == side) + (cells[index + 1] == side) + (cells[below - 1] == side) +
         (cells[below] == side) + (cells[below + 1] == side);
}

// A move away from the edge: the 5 x 5 square around it lies within the
// board and its ring, so each cell is read once and the nine neighbour counts
// are sums of row triples. This is the search's innermost work.
int decideInnerBlock(const Mover& m, int move, int stride) {
  const int16_t* corner = cells + move - 2 * stride - 2;
  int mineAt[5][5];
#pragma GCC unroll 5
  for (int k = 0; k < 5; ++k) {
#pragma GCC unroll 5
    for (int j = 0; j < 5; ++j) mineAt[k][j] = corner[k * stride + j] == m.side;
  }
  int triple[5][3];
#pragma GCC unroll 5
  for (int k = 0; k < 5; ++k) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) triple[k][j] = mineAt[k][j] + mineAt[k][j + 1] + mineAt[k][j + 2];
  }
  int gain = 0;
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      const int i = move + (r - 1) * stride + (c - 1);
      if (i == move) {
        nextCells[i] = m.side;
        continue;
      }
      const int mine = triple[r][c] + triple[r + 1][c] + triple[r + 2][c] - mineAt[r + 1][c + 1];
      gain += decideSquare(m, i, cells[i], mine);
    }
  }
  return gain;
}

// A move on the edge: its block takes in ring squares, whose neighbours may lie
// outside the grid. A ring or pattern square never changes, so it is not counted.
int decideEdgeBlock(const Mover& m, int move, int stride) {
  int gain = 0;
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c) {
      const int i = move + r * stride + c;
      const int16_t code = cells[i];
      if (code == BLOCKED || i == move) {
        nextCells[i] = code;
        continue;
      }
      gain += decideSquare(m, i, code, moverStonesAround(i, stride, m.side));
    }
  }
  return gain;
}

}  // namespace

int16_t tryMove(int16_t column, int16_t row, int16_t side, MoveMode commit) {
  moveGain = 0;
  const int move = gridIndex(column, row);
  if (cells[move] != EMPTY) return 0;

  const int16_t opponent = static_cast<int16_t>(3 - side);
  countNeighbours(move);
  if (neighbourCounts[opponent] == 0) return 0;
  if (neighbourCounts[side] == 0) return 0;

  // Copied out first: stores into the 16-bit grids could otherwise alias them.
  const int stride = rowStride;
  const Mover mover{side, opponent, gameSettings.opponentFlipThreshold,
                    gameSettings.emptyFlipThreshold, gameSettings.selfFlipThreshold};
  const bool inner =
      column > 1 && row > 1 && column < gameSettings.boardColumns && row < gameSettings.boardRows;

  // Every decision is taken on the board as it stands after the placement;
  // the new states wait in nextCells so that the changes land together.
  cells[move] = side;
  const int gain = squareValues[move] + (inner ? decideInnerBlock(mover, move, stride)
                                               : decideEdgeBlock(mover, move, stride));
  // Nine squares of at most 9 points each keep the gain within -143..153.
  moveGain = static_cast<int16_t>(gain);

  if (commit == COMMIT) {
    for (int r = -1; r <= 1; ++r) {
      for (int c = -1; c <= 1; ++c) cells[move + r * stride + c] = nextCells[move + r * stride + c];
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
      if (cells[gridIndex(c, r)] == EMPTY && tryMove(c, r, sideToMove, PROBE) == 1) ++count;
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
