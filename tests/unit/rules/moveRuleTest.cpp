#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/boardCheck.h"
#include "rules/moveRule.h"
#include "unit/rules/boardText.h"

namespace {

class MoveRuleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    resetBoardState();
    resetMoveRuleState();
  }
};

const std::vector<std::string> START = {"........", "........", "..B..W..", "...WB...",
                                        "...BW...", "..W..B..", "........", "........"};

struct Thresholds {
  int16_t opponent = 3;
  int16_t empty = 3;
  int16_t self = 4;
};

struct MoveCase {
  const char* name;
  Thresholds thresholds;
  std::vector<std::string> before;
  const char* move;
  int16_t side;
  std::vector<std::string> after;
  int16_t gain;
};

// Each case is committed, and also probed to see that the probe agrees on the
// gain and leaves every cell as it was.
TEST_F(MoveRuleTest, CommittedMovesFollowTheThreeRules) {
  const MoveCase cases[] = {
      {"White D3 from the start: E3 claimed, E4 captured, C3 and D4 stay",
       {},
       START,
       "D3",
       WHITE,
       {"........", "........", "..BWWW..", "...WW...", "...BW...", "..W..B..", "........",
        "........"},
       4},
      {"all three rules at once, each decided on the board after the placement",
       {},
       {".......", ".WWWWW.", ".WB.WW.", ".W..WW.", ".WWWBW.", ".WWWWW.", "......."},
       "D4",
       WHITE,
       {".......", ".WWWWW.", ".WWWBW.", ".WWWBW.", ".WBBWW.", ".WWWWW.", "......."},
       -1},
      {"thresholds of 9 never fire, even with eight of the mover's stones around",
       {9, 9, 9},
       {".......", ".WWWWW.", ".WB.WW.", ".W..WW.", ".WWWBW.", ".WWWWW.", "......."},
       "D4",
       WHITE,
       {".......", ".WWWWW.", ".WB.WW.", ".W.WWW.", ".WWWBW.", ".WWWWW.", "......."},
       1},
      {"claimed squares do not count for the capture of their neighbours",
       {},
       {".......", ".......", "..W..W.", ".....W.", "....B..", ".......", "......."},
       "D4",
       WHITE,
       {".......", ".......", "..W.WW.", "...WWW.", "....B..", ".......", "......."},
       3},
      {"selfFlipThreshold 2 turns a neighbour touching one more own stone",
       {3, 3, 2},
       {".......", ".W.....", "..W.B..", ".......", "....W..", ".......", "......."},
       "D4",
       WHITE,
       {".......", ".W.....", "..B.B..", "...W...", "....W..", ".......", "......."},
       -1},
      {"the move square keeps its stone among six of the mover's own",
       {},
       {".......", ".......", "..WWW..", "..W.W..", "..WB...", ".......", "......."},
       "D4",
       WHITE,
       {".......", ".......", "..WBW..", "..BWW..", "..WW...", ".......", "......."},
       -1},
      {"Black moves by the same rules",
       {},
       START,
       "F4",
       BLACK,
       {"........", "........", "..B..W..", "...WBB..", "...BBB..", "..W..B..", "........",
        "........"},
       4},
      {"an edge move captures a corner stone beside the ring",
       {},
       {"BW.....", ".W.....", "B......", ".......", ".......", ".......", "......."},
       "A2",
       WHITE,
       {"WW.....", "WW.....", "B......", ".......", ".......", ".......", "......."},
       3 + 2 * 9},
      {"a move on A1 itself",
       {},
       {".W.....", "B......", ".......", ".......", ".......", ".......", "......."},
       "A1",
       WHITE,
       {"WW.....", "B......", ".......", ".......", ".......", ".......", "......."},
       9},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    boardText::load(c.before);
    gameSettings.opponentFlipThreshold = c.thresholds.opponent;
    gameSettings.emptyFlipThreshold = c.thresholds.empty;
    gameSettings.selfFlipThreshold = c.thresholds.self;
    const auto square = boardText::square(c.move);

    int16_t before[GRID_SIZE];
    std::memcpy(before, cells, sizeof cells);
    EXPECT_EQ(tryMove(square.column, square.row, c.side, 0), 1);
    EXPECT_EQ(moveGain, c.gain);
    EXPECT_EQ(std::memcmp(before, cells, sizeof cells), 0);

    EXPECT_EQ(tryMove(square.column, square.row, c.side, 1), 1);
    EXPECT_EQ(moveGain, c.gain);
    EXPECT_EQ(boardText::rows(), c.after);
  }
}

TEST_F(MoveRuleTest, WhiteD3ChangesTheTotalsFromFourFourToSevenThree) {
  boardText::newGame(8);
  computeScores();
  EXPECT_EQ(whiteScore, 4);
  EXPECT_EQ(blackScore, 4);
  tryMove(4, 3, WHITE, 1);
  computeScores();
  EXPECT_EQ(whiteScore, 7);
  EXPECT_EQ(blackScore, 3);
  EXPECT_EQ(checkBoard(), nullptr) << checkBoard();
}

TEST_F(MoveRuleTest, BothSidesHaveTheSameEightMovesAtTheStart) {
  const std::vector<std::string> legal = {"D3", "E3", "C4", "F4", "C5", "F5", "D6", "E6"};
  boardText::newGame(8);
  for (int16_t side : {WHITE, BLACK}) {
    SCOPED_TRACE(side);
    std::vector<std::string> found;
    for (int16_t r = 1; r <= 8; ++r) {
      for (int16_t c = 1; c <= 8; ++c) {
        if (tryMove(c, r, side, 0) == 1) {
          found.push_back(std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r));
          EXPECT_EQ(moveGain, 4) << found.back();
        }
      }
    }
    EXPECT_EQ(found, legal);
    sideToMove = side;
    EXPECT_EQ(countLegalMoves(), 8);
  }
  EXPECT_EQ(boardText::rows(), START);
}

TEST_F(MoveRuleTest, IllegalSquaresChangeNothing) {
  struct Case {
    const char* square;
    int16_t pattern;
  };
  const Case cases[] = {
      {"D4", 0},  // White stone
      {"E4", 0},  // Black stone
      {"F4", 4},  // pattern square between both colours
      {"C2", 0},  // touches Black only
      {"F2", 0},  // touches White only
      {"A1", 0},  // touches nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.square);
    boardText::newGame(8, c.pattern);
    const auto square = boardText::square(c.square);
    int16_t before[GRID_SIZE];
    std::memcpy(before, cells, sizeof cells);
    for (int16_t side : {WHITE, BLACK}) {
      for (int16_t commit : {0, 1}) {
        moveGain = 99;
        EXPECT_EQ(tryMove(square.column, square.row, side, commit), 0);
        EXPECT_EQ(moveGain, 0);
        EXPECT_EQ(std::memcmp(before, cells, sizeof cells), 0);
      }
    }
  }
}

TEST_F(MoveRuleTest, FullLargestBoardIsWorth937AndHasNoMoves) {
  boardText::newGame(19);
  gameSettings.edgeValue = 9;
  gameSettings.cornerValue = 9;
  setUpBoard();
  for (int r = 1; r <= 19; ++r) {
    for (int c = 1; c <= 19; ++c) cells[gridIndex(c, r)] = WHITE;
  }
  computeScores();
  EXPECT_EQ(whiteScore, 937);
  EXPECT_EQ(blackScore, 0);
  // Colours mixed, still full: no square is empty.
  for (int r = 1; r <= 19; ++r) {
    for (int c = 1; c <= 19; ++c) cells[gridIndex(c, r)] = (c + r) % 2 ? WHITE : BLACK;
  }
  for (int16_t side : {WHITE, BLACK}) {
    sideToMove = side;
    EXPECT_EQ(countLegalMoves(), 0);
  }
  computeScores();
  EXPECT_EQ(whiteScore + blackScore, 937);
}

// The far corner of the largest board: its ring neighbours border entries that
// no board uses; whatever an earlier game left there must not matter.
TEST_F(MoveRuleTest, FarCornerOfTheLargestBoardIgnoresStaleEntries) {
  boardText::newGame(19);
  for (int i = 21 * 21; i < GRID_SIZE; ++i) cells[i] = WHITE;
  cells[gridIndex(18, 19)] = WHITE;
  cells[gridIndex(19, 18)] = BLACK;
  cells[gridIndex(18, 18)] = WHITE;
  EXPECT_EQ(tryMove(19, 19, WHITE, 1), 1);
  EXPECT_EQ(moveGain, 9 + 2 * 3);
  EXPECT_EQ(cells[gridIndex(19, 18)], WHITE);
  EXPECT_EQ(cells[gridIndex(20, 20)], BLOCKED);
}

}  // namespace
