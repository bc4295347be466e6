#include "computer/moveChoice.h"

#include <algorithm>

#include "rules/board.h"
#include "rules/moveRule.h"
#include "rules/random.h"
#include "screen/video.h"

int16_t bestColumn = 0;
int16_t bestRow = 0;
int16_t bestScore = 0;
int16_t candidateScore = 0;
int16_t bestReplyGain = 0;

namespace {

constexpr int MAX_SIDE = 19;
// Rows and columns 0 and MAX_SIDE + 1 stand for "no square" in the tables below.
constexpr int TABLE_SIDE = MAX_SIDE + 2;

// The opponent's best reply gains on the position the search starts from,
// before any candidate is played, arranged so that the best reply outside any
// rectangle of the board is a handful of lookups: the best of each row from
// its left end up to a column and from a column to its right end, and the
// best of all rows above and below a row. NO_SCORE where no reply is legal.
int16_t leftBest[TABLE_SIDE][TABLE_SIDE];
int16_t rightBest[TABLE_SIDE][TABLE_SIDE];
int16_t aboveBest[TABLE_SIDE];
int16_t belowBest[TABLE_SIDE];

void findStartReplies() {
  const int columns = gameSettings.boardColumns;
  const int rows = gameSettings.boardRows;
  const auto opponent = static_cast<int16_t>(3 - sideToMove);
  int16_t gains[TABLE_SIDE][TABLE_SIDE];
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      gains[r][c] = tryMove(static_cast<int16_t>(c), static_cast<int16_t>(r), opponent, PROBE) == 1
                        ? moveGain
                        : NO_SCORE;
    }
  }
  aboveBest[0] = NO_SCORE;
  belowBest[rows + 1] = NO_SCORE;
  for (int r = 1; r <= rows; ++r) {
    leftBest[r][0] = NO_SCORE;
    for (int c = 1; c <= columns; ++c) leftBest[r][c] = std::max(leftBest[r][c - 1], gains[r][c]);
    rightBest[r][columns + 1] = NO_SCORE;
    for (int c = columns; c >= 1; --c) rightBest[r][c] = std::max(rightBest[r][c + 1], gains[r][c]);
    aboveBest[r] = std::max(aboveBest[r - 1], leftBest[r][columns]);
  }
  for (int r = rows; r >= 1; --r) belowBest[r] = std::max(belowBest[r + 1], leftBest[r][columns]);
}

// The best start reply outside columns left..right of rows top..bottom.
int16_t bestStartReplyOutside(int left, int right, int top, int bottom) {
  int16_t best = std::max(aboveBest[top - 1], belowBest[bottom + 1]);
  for (int r = top; r <= bottom; ++r)
    best = std::max({best, leftBest[r][left - 1], rightBest[r][right + 1]});
  return best;
}

// The most a reply on the empty square `index` can gain: its own value, twice
// each stone of the other side around it (captured) and each empty square
// around it (claimed); its own stones around it can only cost it. A reply
// whose bound does not beat the best so far cannot change the best.
int replyGainBound(int index, int stride, int16_t replier) {
  const int16_t other = static_cast<int16_t>(3 - replier);
  int bound = squareValues[index];
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c) {
      const int i = index + r * stride + c;
      if (cells[i] == other) bound += 2 * squareValues[i];
      if (cells[i] == EMPTY && i != index) bound += squareValues[i];
    }
  }
  return bound;
}

// A committed move touches only its 3 x 3 block, so saving and restoring
// those nine cells takes it back exactly; the board is never copied.
// Only the replies near the cells the candidate changed can differ from the
// start position's; the best of all the others is already known from
// findStartReplies, which the search runs first.
void lookAhead(int16_t column, int16_t row) {
  const int centre = gridIndex(column, row);
  const int stride = rowStride;
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c)
      savedCells[centre + r * stride + c] = cells[centre + r * stride + c];
  }
  tryMove(column, row, sideToMove, COMMIT);
  sideToMove = static_cast<int16_t>(3 - sideToMove);

  // A reply reads the codes of its own 3 x 3 block and, for the squares of
  // that block, how many of the replier's stones stand around them. So a cell
  // the candidate changed reaches the replies within one square of it, and
  // those within two when it became or stopped being the replier's stone. The
  // candidate's own square always changes; the box of every reply that may
  // differ from the start position is kept on the board.
  const int16_t replier = sideToMove;
  int left = column - 1;
  int right = column + 1;
  int top = row - 1;
  int bottom = row + 1;
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c) {
      const int i = centre + r * stride + c;
      if (cells[i] == savedCells[i]) continue;
      const int reach = (cells[i] == replier) != (savedCells[i] == replier) ? 2 : 1;
      left = std::min(left, column + c - reach);
      right = std::max(right, column + c + reach);
      top = std::min(top, row + r - reach);
      bottom = std::max(bottom, row + r + reach);
    }
  }
  left = std::max(left, 1);
  right = std::min(right, static_cast<int>(gameSettings.boardColumns));
  top = std::max(top, 1);
  bottom = std::min(bottom, static_cast<int>(gameSettings.boardRows));

  bestReplyGain = bestStartReplyOutside(left, right, top, bottom);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const int i = gridIndex(c, r);
      if (cells[i] != EMPTY || replyGainBound(i, stride, replier) <= bestReplyGain) continue;
      if (tryMove(static_cast<int16_t>(c), static_cast<int16_t>(r), replier, PROBE) == 1 &&
          moveGain > bestReplyGain)
        bestReplyGain = moveGain;
    }
  }

  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c)
      cells[centre + r * stride + c] = savedCells[centre + r * stride + c];
  }
  moveGain = bestReplyGain;
  sideToMove = static_cast<int16_t>(3 - sideToMove);
}

}  // namespace

void chooseComputerMove() {
  bestColumn = 0;
  bestRow = 0;
  bestScore = NO_SCORE;
  if (gameSettings.iqLevel == 2) findStartReplies();
  for (int16_t row = 1; row <= gameSettings.boardRows; ++row) {
    for (int16_t column = 1; column <= gameSettings.boardColumns; ++column) {
      if (tryMove(column, row, sideToMove, PROBE) == 0) continue;
      // The random bit only parts candidates whose even scores are equal.
      const int bit = nextRandom() & 1;
      candidateScore = static_cast<int16_t>(2 * moveGain + bit);
      if (gameSettings.iqLevel == 2) {
        lookAhead(column, row);
        // Scores are 16-bit: with no reply (-32000) this wraps to
        // candidateScore - 1536, which still ranks below every move with a reply.
        candidateScore = static_cast<int16_t>(candidateScore - 2 * moveGain);
      }
      if (candidateScore > bestScore) {
        bestColumn = column;
        bestRow = row;
        bestScore = candidateScore;
        showThinking(column, row, candidateScore);
      }
    }
  }
}

void showThinking(int16_t column, int16_t row, int16_t score) {
  panelClearPrint("Hmm... ", PANEL_REPORT_ROW);
  putSquareName(column, row);
  putLabelNumber("=  ", score);
}

void resetMoveChoiceState() {
  bestColumn = 0;
  bestRow = 0;
  bestScore = 0;
  candidateScore = 0;
  bestReplyGain = 0;
}
