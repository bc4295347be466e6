/*
 * Checks board set-up for several sizes and blocking patterns, and then checkBoard itself by
 * damaging a good board in one place at a time. The board, its settings and the scores are
 * globals, so a test sets them up through boardText::newGame or setUpBoard, and TearDown resets
 * them for the next one. Layouts are compared as rows of text, and checkBoard returns null for a
 * sound board or a message naming a fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/boardCheck.h"
#include "rules/moveRule.h"
#include "unit/rules/boardText.h"

namespace {

class BoardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetBoardState();
    resetMoveRuleState();
  }
};

struct StartCase {
  int16_t size;
  // Half the size, rounded down, plus one: 8 gives 5, 9 gives 5 and 19 gives 10.
  int16_t startCursor;
  std::vector<std::string> rows;
};

TEST_F(BoardTest, StartPositions) {
  const StartCase cases[] = {
      {4, 3, {"B..W", ".WB.", ".BW.", "W..B"}},
      {5, 3, {"B...W", ".W.B.", ".....", ".B.W.", "W...B"}},
      {8,
       5,
       {"........", "........", "..B..W..", "...WB...", "...BW...", "..W..B..", "........",
        "........"}},
      {9,
       5,
       {".........", ".........", "..B...W..", "...W.B...", ".........", "...B.W...", "..W...B..",
        ".........", "........."}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.size);
    boardText::newGame(c.size);
    EXPECT_EQ(boardText::rows(), c.rows);
    EXPECT_EQ(startCursor, c.startCursor);
    // The second call runs only when the expectation fails, and then supplies the message.
    EXPECT_EQ(checkBoard(), nullptr) << checkBoard();
  }
  boardText::newGame(19);
  EXPECT_EQ(startCursor, 10);
}

TEST_F(BoardTest, PatternsBlockTheirSquaresExceptStartingStones) {
  const std::vector<std::string> cases[] = {
      {"........", ".#....#.", "..B..W..", "...WB...", "...BW...", "..W..B..", ".#....#.",
       "........"},
      {"........", ".#...#..", "..B..W..", "...WB...", "...BW...", ".#W..B..", "........",
       "........"},
      {"........", ".#..#..#", "..B..W..", "...WB...", ".#.BW..#", "..W..B..", "........",
       ".#..#..#"},
      {"........", ".#.#.#.#", "..B..W..", ".#.WB#.#", "...BW...", ".#W#.B.#", "........",
       ".#.#.#.#"},
  };
  // Patterns count from 1, the expected boards from 0. Pattern 4 takes the squares whose column
  // and row are both even, but D4 and F6 keep their starting stones.
  for (int16_t pattern = 1; pattern <= 4; ++pattern) {
    SCOPED_TRACE(pattern);
    boardText::newGame(8, pattern);
    EXPECT_EQ(boardText::rows(), cases[pattern - 1]);
    EXPECT_EQ(checkBoard(), nullptr) << checkBoard();
  }
}

TEST_F(BoardTest, SquareValuesAndRing) {
  gameSettings.pattern = 3;
  // Set so that the check below can see setUpBoard turn it off.
  gameSettings.demoMode = 1;
  setUpBoard();
  EXPECT_EQ(gameSettings.demoMode, 0);
  int total = 0;
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 8; ++c) total += squareValues[gridIndex(c, r)];
  }
  // Four corners at 9, 24 other edge squares at 3 and 36 inner squares at 1: 36 + 72 + 36 = 144.
  EXPECT_EQ(total, 144);
  // H5 is a pattern square on the edge: blocked, its edge value kept.
  EXPECT_EQ(cells[gridIndex(8, 5)], BLOCKED);
  EXPECT_EQ(squareValues[gridIndex(8, 5)], 3);
  EXPECT_EQ(squareValues[gridIndex(8, 8)], 9);
  EXPECT_EQ(squareValues[gridIndex(2, 2)], 1);
  // An 8 x 8 board has a stride of 10 with its ring: the top row starts at index 0, the bottom row
  // at 90, and the sides are columns 0 and 9.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(cells[i], BLOCKED);
    EXPECT_EQ(cells[9 * 10 + i], BLOCKED);
    EXPECT_EQ(cells[i * 10], BLOCKED);
    EXPECT_EQ(cells[i * 10 + 9], BLOCKED);
  }
}

TEST_F(BoardTest, SmallBoardAfterLargestPlaysCleanly) {
  boardText::newGame(19);
  for (int i = 0; i < GRID_SIZE; ++i) {
    if (cells[i] == EMPTY) cells[i] = WHITE;
  }
  // A 4 x 4 board with its ring takes 6 * 6 = 36 cells, so index 100 lies outside it. Set-up
  // leaves the old value there, and the checks below show that it does not disturb the small
  // board.
  const int16_t staleCell = cells[100];
  boardText::newGame(4);
  EXPECT_EQ(cells[100], staleCell);
  EXPECT_EQ(boardText::rows(), (std::vector<std::string>{"B..W", ".WB.", ".BW.", "W..B"}));
  EXPECT_EQ(checkBoard(), nullptr) << checkBoard();
  EXPECT_EQ(countLegalMoves(), 8);
  computeScores();
  // Each side holds two corners worth 9 and two inner squares worth 1.
  EXPECT_EQ(whiteScore, 9 + 9 + 1 + 1);
  EXPECT_EQ(blackScore, 9 + 9 + 1 + 1);
}

TEST_F(BoardTest, CheckBoardNamesTheFirstFault) {
  struct Case {
    const char* name;
    // Changes a single global value. The lambdas capture nothing, so they convert to plain
    // function pointers.
    void (*spoil)();
    const char* expected;
  };
  const Case cases[] = {
      {"ring", [] { cells[gridIndex(9, 4)] = EMPTY; },
       "ring square not BLOCKED at column 9, row 4"},
      {"code", [] { cells[gridIndex(1, 1)] = 3; }, "unknown cell code at column 1, row 1: 3"},
      {"blocked", [] { cells[gridIndex(3, 1)] = BLOCKED; }, "BLOCKED off the pattern at column 3"},
      {"pattern", [] { cells[gridIndex(2, 2)] = WHITE; }, "pattern square not BLOCKED at column 2"},
      {"value", [] { squareValues[gridIndex(4, 1)] = 1; }, "wrong square value at column 4, row 1"},
      {"stride", [] { rowStride = 9; }, "rowStride is not boardColumns + 2: 9"},
      {"rows", [] { gameSettings.boardRows = 7; }, "boardRows differs from boardColumns: 7"},
      {"side", [] { sideToMove = 0; }, "sideToMove is no side: 0"},
      {"no play level", [] { gameSettings.iqLevel = 0; }, "iqLevel out of range: 0"},
      {"play level above 2", [] { gameSettings.iqLevel = 3; }, "iqLevel out of range: 3"},
      {"threshold below 2", [] { gameSettings.selfFlipThreshold = 1; },
       "selfFlipThreshold out of range: 1"},
      {"corner value above 9", [] { gameSettings.cornerValue = 10; },
       "cornerValue out of range: 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case removes the previous damage. Pattern 1 blocks B2, which the
    // "pattern" case needs.
    boardText::newGame(8, 1);
    c.spoil();
    const char* report = checkBoard();
    // Must stop the test on null, because the next line builds a string from the pointer.
    ASSERT_NE(report, nullptr);
    // rfind from position 0 can match only at the start, so `expected` may leave out the end of
    // the message.
    EXPECT_EQ(std::string(report).rfind(c.expected, 0), 0u) << report;
  }
}

TEST_F(BoardTest, CheckBoardLeavesTheTotalsAlone) {
  boardText::newGame(8);
  // Values a recount could not give: each side starts with four stones on inner squares, which
  // makes 4.
  whiteScore = 55;
  blackScore = 66;
  EXPECT_EQ(checkBoard(), nullptr);
  EXPECT_EQ(whiteScore, 55);
  EXPECT_EQ(blackScore, 66);
}

}  // namespace
