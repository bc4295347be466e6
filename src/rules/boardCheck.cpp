/*
 * Compares the live board with what the settings say it must be and describes the first mismatch.
 * checkBoard tests the settings first, because the cell walk and its helpers index and divide by
 * them, then checks the cells and adds up both scores for comparison with computeScores.
 * Separately, boardChanged passes control to an optional hook.
 */
#include "rules/boardCheck.h"

#include <cstdio>

#include "rules/board.h"
#include "rules/moveRule.h"

namespace {

// Both fault functions write here, so a later fault replaces the text an earlier pointer refers
// to; text too long for the buffer is cut.
char report[96];

const char* fault(const char* what, int column, int row, int value) {
  std::snprintf(report, sizeof report, "%s at column %d, row %d: %d", what, column, row, value);
  return report;
}

const char* fault(const char* what, int value) {
  std::snprintf(report, sizeof report, "%s: %d", what, value);
  return report;
}

bool within(int value, int low, int high) {
  return value >= low && value <= high;
}

const char* checkSettings() {
  const GameSettings& s = gameSettings;
  // Below 4 the starting stones would run into the ring; at 19 board and ring take 21 x 21 = 441
  // cells, well inside GRID_SIZE.
  if (!within(s.boardColumns, 4, 19)) return fault("boardColumns out of range", s.boardColumns);
  if (s.boardRows != s.boardColumns)
    return fault("boardRows differs from boardColumns", s.boardRows);
  if (rowStride != s.boardColumns + 2) return fault("rowStride is not boardColumns + 2", rowStride);
  if (!within(s.opponentFlipThreshold, 2, 9))
    return fault("opponentFlipThreshold out of range", s.opponentFlipThreshold);
  if (!within(s.emptyFlipThreshold, 2, 9))
    return fault("emptyFlipThreshold out of range", s.emptyFlipThreshold);
  if (!within(s.selfFlipThreshold, 2, 9))
    return fault("selfFlipThreshold out of range", s.selfFlipThreshold);
  if (!within(s.edgeValue, 1, 9)) return fault("edgeValue out of range", s.edgeValue);
  if (!within(s.cornerValue, 1, 9)) return fault("cornerValue out of range", s.cornerValue);
  if (!within(s.iqLevel, 1, 2)) return fault("iqLevel out of range", s.iqLevel);
  // The upper limit keeps the divisor in isPatternSquare at 2 or more.
  if (!within(s.pattern, 0, 4)) return fault("pattern out of range", s.pattern);
  if (sideToMove != WHITE && sideToMove != BLACK) return fault("sideToMove is no side", sideToMove);
  return nullptr;
}

// Answers by remainder what setUpBoard does by stepping: pattern 3 gives step 3, so columns and
// rows 2, 5, 8 and so on match.
bool isPatternSquare(int column, int row) {
  const int pattern = gameSettings.pattern;
  if (pattern == 0 || column < 2 || row < 2) return false;
  const int step = 6 - pattern;
  return (column - 2) % step == 0 && (row - 2) % step == 0;
}

// Repeats the stone positions of setUpBoard, so a change to the layout must be made in both
// places.
bool isStartSquare(int column, int row) {
  const int a = gameSettings.boardColumns / 2;
  const int b = gameSettings.boardColumns - a;
  const int h = gameSettings.boardRows / 2;
  const int k = gameSettings.boardRows - h;
  const int squares[8][2] = {{a - 1, h - 1}, {a, h},     {b + 1, k + 1}, {b + 2, k + 2},
                             {a - 1, k + 2}, {a, k + 1}, {b + 1, h},     {b + 2, h - 1}};
  for (const auto& square : squares) {
    if (square[0] == column && square[1] == row) return true;
  }
  return false;
}

int expectedValue(int column, int row) {
  const bool columnEdge = column == 1 || column == gameSettings.boardColumns;
  const bool rowEdge = row == 1 || row == gameSettings.boardRows;
  // A corner also passes the edge test below, so it must be decided first.
  if (columnEdge && rowEdge) return gameSettings.cornerValue;
  if (columnEdge || rowEdge) return gameSettings.edgeValue;
  return 1;
}

}  // namespace

const char* checkBoard() {
  if (const char* settingsFault = checkSettings()) return settingsFault;

  const int columns = gameSettings.boardColumns;
  const int rows = gameSettings.boardRows;
  int white = 0;
  int black = 0;
  for (int r = 0; r <= rows + 1; ++r) {
    for (int c = 0; c <= columns + 1; ++c) {
      const int code = cells[gridIndex(c, r)];
      const bool ring = r == 0 || c == 0 || r == rows + 1 || c == columns + 1;
      if (ring) {
        if (code != BLOCKED) return fault("ring square not BLOCKED", c, r, code);
        continue;
      }
      if (code != EMPTY && code != WHITE && code != BLACK && code != BLOCKED)
        return fault("unknown cell code", c, r, code);
      // A pattern square stays blocked unless a starting stone covered it, and
      // nothing else is ever blocked.
      const bool mustBlock = isPatternSquare(c, r) && !isStartSquare(c, r);
      // With pattern 3 on an 8 x 8 board, (2, 2) must be blocked, while (5, 5) began with a
      // starting stone and must not be.
      if (mustBlock != (code == BLOCKED))
        return fault(mustBlock ? "pattern square not BLOCKED" : "BLOCKED off the pattern", c, r,
                     code);
      const int value = squareValues[gridIndex(c, r)];
      if (value != expectedValue(c, r)) return fault("wrong square value", c, r, value);
      if (code == WHITE) white += value;
      if (code == BLACK) black += value;
    }
  }

  // computeScores overwrites the global scores, so they are saved here and put back before either
  // comparison can return; the check leaves them unchanged.
  const int16_t keptWhite = whiteScore;
  const int16_t keptBlack = blackScore;
  computeScores();
  const int16_t computedWhite = whiteScore;
  const int16_t computedBlack = blackScore;
  whiteScore = keptWhite;
  blackScore = keptBlack;
  if (computedWhite != white) return fault("computeScores gives White", computedWhite);
  if (computedBlack != black) return fault("computeScores gives Black", computedBlack);
  return nullptr;
}

void (*boardChangeHook)() = nullptr;

// The hook runs inside this call, so it sees the board before the caller goes on.
void boardChanged() {
  if (boardChangeHook != nullptr) boardChangeHook();
}
