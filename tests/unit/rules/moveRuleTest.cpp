/*
 * Plays moves on the global board and compares the resulting cells, the gain and the score totals
 * with positions worked out by hand. A test sets up a board through boardText, may change
 * thresholds and square values in gameSettings, and then calls tryMove, which returns 1 or 0,
 * reports through moveGain and is expected to alter cells only for a legal COMMIT. The last test
 * checks it against referenceMove, a separate statement of the same rule, on 200 random positions.
 * Board, settings and gain are globals shared by the tests, so the fixture resets state after each
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// The first string is row 1 and its first character column A, with a dot for an empty square, so
// D4 is the W in the fourth string.
const std::vector<std::string> START = {"........", "........", "..B..W..", "...WB...",
                                        "...BW...", "..W..B..", "........", "........"};

// The least number of the mover's stones around a square, counted once the new stone is down, that
// changes the square. By default an opponent's stone or an empty square goes to the mover at 3,
// and the mover's own stone goes to the opponent at 4.
struct Thresholds {
  int16_t opponent = 3;
  int16_t empty = 3;
  int16_t self = 4;
};

// Empty braces for the thresholds keep the defaults. The gain is the change in the mover's lead,
// not in the mover's total: a captured stone counts twice its square's value, because one side
// loses what the other wins, and an own stone that turns counts minus twice.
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
  // In the first case D3 brings 1, E3 touches white D3, F3 and D4 and brings 1, and E4 touches
  // those and E5 and brings 2, which makes 4. C3 and D4 each touch two white stones and stay. In
  // the fourth case E5 touches only D4 and F4; counting the newly claimed E4 as well would make
  // three and wrongly capture it.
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

    // The comparison covers the whole array, the ring around the board included, so a stray write
    // beside the board shows too.
    int16_t before[GRID_SIZE];
    std::memcpy(before, cells, sizeof cells);
    EXPECT_EQ(tryMove(square.column, square.row, c.side, PROBE), 1);
    EXPECT_EQ(moveGain, c.gain);
    EXPECT_EQ(std::memcmp(before, cells, sizeof cells), 0);

    EXPECT_EQ(tryMove(square.column, square.row, c.side, COMMIT), 1);
    EXPECT_EQ(moveGain, c.gain);
    EXPECT_EQ(boardText::rows(), c.after);
  }
}

// White gains D3, E3 and E4 while Black loses E4, so 4 + 3 = 7 and 4 - 1 = 3. The lead goes from 0
// to 4, the gain that the first move case expects.
TEST_F(MoveRuleTest, WhiteD3ChangesTheTotalsFromFourFourToSevenThree) {
  boardText::newGame(8);
  computeScores();
  EXPECT_EQ(whiteScore, 4);
  EXPECT_EQ(blackScore, 4);
  tryMove(4, 3, WHITE, COMMIT);
  computeScores();
  EXPECT_EQ(whiteScore, 7);
  EXPECT_EQ(blackScore, 3);
  // The second call runs only if the comparison fails, to print what checkBoard reported.
  EXPECT_EQ(checkBoard(), nullptr) << checkBoard();
}

// A legal square is empty and touches both colours, which does not depend on who moves, so one
// list serves both sides. The scan runs row by row, and the list must keep that order because the
// vectors are compared element by element.
TEST_F(MoveRuleTest, BothSidesHaveTheSameEightMovesAtTheStart) {
  const std::vector<std::string> legal = {"D3", "E3", "C4", "F4", "C5", "F5", "D6", "E6"};
  boardText::newGame(8);
  for (int16_t side : {WHITE, BLACK}) {
    SCOPED_TRACE(side);
    std::vector<std::string> found;
    for (int16_t r = 1; r <= 8; ++r) {
      for (int16_t c = 1; c <= 8; ++c) {
        if (tryMove(c, r, side, PROBE) == 1) {
          found.push_back(std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r));
          EXPECT_EQ(moveGain, 4) << found.back();
        }
      }
    }
    EXPECT_EQ(found, legal);
    // countLegalMoves takes no side as an argument, so the side is chosen through this global.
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
      for (MoveMode commit : {PROBE, COMMIT}) {
        // Without this marker a refused move that left moveGain alone could pass on a 0 from an
        // earlier call.
        moveGain = 99;
        EXPECT_EQ(tryMove(square.column, square.row, side, commit), 0);
        EXPECT_EQ(moveGain, 0);
        EXPECT_EQ(std::memcmp(before, cells, sizeof cells), 0);
      }
    }
  }
}

// The total is 17 * 17 = 289 inner squares worth 1, 4 * 17 = 68 edge squares worth 9 and 4 corners
// worth 9: 289 + 612 + 36 = 937.
TEST_F(MoveRuleTest, FullLargestBoardIsWorth937AndHasNoMoves) {
  boardText::newGame(19);
  gameSettings.edgeValue = 9;
  gameSettings.cornerValue = 9;
  // The board is set up again because the edge and corner values have changed since newGame.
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
  // The largest board with its ring takes 21 * 21 = 441 entries, so this fills only what lies
  // after them. White is the mover's colour, so a count that strayed there would come out too
  // high.
  for (int i = 21 * 21; i < GRID_SIZE; ++i) cells[i] = WHITE;
  cells[gridIndex(18, 19)] = WHITE;
  cells[gridIndex(19, 18)] = BLACK;
  cells[gridIndex(18, 18)] = WHITE;
  EXPECT_EQ(tryMove(19, 19, WHITE, COMMIT), 1);
  // The corner brings 9. The black edge stone at 19, 18 now touches three white stones and turns
  // for twice its value of 3.
  EXPECT_EQ(moveGain, 9 + 2 * 3);
  EXPECT_EQ(cells[gridIndex(19, 18)], WHITE);
  EXPECT_EQ(cells[gridIndex(20, 20)], BLOCKED);
}

// A plain statement of the rule, square by square on a copy of the board,
// against which tryMove is checked on many random positions.
struct Outcome {
  int16_t legal;
  int16_t gain;
  std::vector<int16_t> cells;
};

// Returns the untouched board with 0, 0 for an illegal move. Otherwise it places the stone, judges
// the eight neighbours on that position, and collects their changes in a copy. The shared cells
// are borrowed for the counting and put back before returning, so the caller sees no change.
Outcome referenceMove(int column, int row, int16_t side) {
  const int size = gameSettings.boardColumns;
  auto at = [&](int c, int r) -> int16_t {
    // Squares off the board are recognised by their coordinates, so the reference does not depend
    // on what the ring holds.
    if (c < 1 || r < 1 || c > size || r > size) return BLOCKED;
    return cells[gridIndex(c, r)];
  };
  auto around = [&](int c, int r, int16_t code) {
    int count = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) count += (dr != 0 || dc != 0) && at(c + dc, r + dr) == code;
    }
    return count;
  };
  Outcome out{0, 0, std::vector<int16_t>(cells, cells + GRID_SIZE)};
  // This gives the other colour because the two colour codes add up to 3.
  const int16_t opponent = static_cast<int16_t>(3 - side);
  if (at(column, row) != EMPTY || around(column, row, side) == 0 ||
      around(column, row, opponent) == 0)
    return out;
  out.legal = 1;
  const int16_t kept = cells[gridIndex(column, row)];
  // The stone must be in cells itself, since the counting lambdas read from there, and it must be
  // there before the copy is taken so that the result contains it.
  cells[gridIndex(column, row)] = side;
  int gain = squareValues[gridIndex(column, row)];
  std::vector<int16_t> after(cells, cells + GRID_SIZE);
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      const int16_t code = at(c, r);
      if ((c == column && r == row) || code == BLOCKED) continue;
      const int mine = around(c, r, side);
      const int value = squareValues[gridIndex(c, r)];
      if (code == opponent && mine >= gameSettings.opponentFlipThreshold) {
        // Changes go to the copy while the counts go on reading cells, so the scan order cannot
        // influence the outcome.
        after[gridIndex(c, r)] = side;
        gain += 2 * value;
      } else if (code == side && mine >= gameSettings.selfFlipThreshold) {
        after[gridIndex(c, r)] = opponent;
        gain -= 2 * value;
      } else if (code == EMPTY && mine >= gameSettings.emptyFlipThreshold) {
        after[gridIndex(c, r)] = side;
        gain += value;
      }
    }
  }
  cells[gridIndex(column, row)] = kept;
  out.gain = static_cast<int16_t>(gain);
  out.cells = after;
  return out;
}

TEST_F(MoveRuleTest, AgreesWithAPlainStatementOfTheRuleOnRandomPositions) {
  uint32_t state = 7;
  auto roll = [&](uint32_t range) {
    // The state wraps at 32 bits. Draws come from the upper half because the low bits of such a
    // generator repeat in short cycles.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (int trial = 0; trial < 200; ++trial) {
    // Sizes run from 4 to 19. The thresholds below run from 2 to 9, and a 9 turns its rule off, as
    // a square has only eight neighbours.
    const auto size = static_cast<int16_t>(4 + roll(16));
    boardText::newGame(size, static_cast<int16_t>(roll(5)));
    gameSettings.opponentFlipThreshold = static_cast<int16_t>(2 + roll(8));
    gameSettings.emptyFlipThreshold = static_cast<int16_t>(2 + roll(8));
    gameSettings.selfFlipThreshold = static_cast<int16_t>(2 + roll(8));
    gameSettings.edgeValue = static_cast<int16_t>(1 + roll(9));
    gameSettings.cornerValue = static_cast<int16_t>(1 + roll(9));
    setUpBoard();
    const uint32_t emptyShare = 2 + roll(6);
    for (int r = 1; r <= size; ++r) {
      for (int c = 1; c <= size; ++c) {
        int16_t& cell = cells[gridIndex(c, r)];
        if (cell == BLOCKED) continue;
        const uint32_t pick = roll(10);
        // With an emptyShare of 4, picks 0 to 3 leave the square empty, 5, 7 and 9 give White, and
        // 4, 6 and 8 give Black. Blocked pattern squares were skipped above and keep their code.
        cell = pick < emptyShare ? EMPTY : pick % 2 ? WHITE : BLACK;
      }
    }
    for (int16_t r = 1; r <= size; ++r) {
      for (int16_t c = 1; c <= size; ++c) {
        for (int16_t side : {WHITE, BLACK}) {
          const Outcome expected = referenceMove(c, r, side);
          const std::vector<int16_t> before(cells, cells + GRID_SIZE);
          ASSERT_EQ(tryMove(c, r, side, PROBE), expected.legal) << trial << ' ' << c << ',' << r;
          ASSERT_EQ(moveGain, expected.gain) << trial << ' ' << c << ',' << r;
          ASSERT_EQ(std::vector<int16_t>(cells, cells + GRID_SIZE), before);
          ASSERT_EQ(tryMove(c, r, side, COMMIT), expected.legal);
          ASSERT_EQ(std::vector<int16_t>(cells, cells + GRID_SIZE), expected.cells)
              << trial << ' ' << c << ',' << r;
          // The commit changed the board, so it is put back to let the next side and square start
          // from the same position.
          std::copy(before.begin(), before.end(), cells);
        }
      }
    }
  }
}

}  // namespace
