#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "computer/moveChoice.h"
#include "pc/machine.h"
#include "unit/computer/computerFixture.h"

namespace {

const char* const START_MOVES[] = {"D3", "E3", "C4", "F4", "C5", "F5", "D6", "E6"};

// Lowest bits of the next n values the generator will give, without drawing them.
std::vector<int> nextBits(int n) {
  std::vector<int> bits;
  uint32_t seed = randomSeed;
  for (int i = 0; i < n; ++i) {
    seed = seed * 22695477u + 1u;
    bits.push_back(static_cast<int>((seed >> 16) & 1));
  }
  return bits;
}

// Draws until the first of the next eight values with bit 1 is the one at
// `position` (0-7), or until none of them has it (position 8).
void advanceRandomTo(int position) {
  for (;;) {
    const std::vector<int> bits = nextBits(8);
    int first = 8;
    for (int i = 0; i < 8; ++i) {
      if (bits[i] == 1) {
        first = i;
        break;
      }
    }
    if (first == position) return;
    nextRandom();
  }
}

using MoveChoiceTest = ComputerTest;

// All eight opening moves are worth the same, so the random bit decides: the
// first candidate that draws 1, or D3 when none does.
TEST_F(MoveChoiceTest, OpeningChoiceFollowsTheRandomBitsAtBothLevels) {
  for (int16_t level : {1, 2}) {
    for (int position = 0; position <= 8; ++position) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", first 1 at " << position);
      resetRandom();
      advanceRandomTo(position);
      gameSettings.iqLevel = level;
      const uint32_t drawsBefore = randomDraws;
      int16_t cellsBefore[GRID_SIZE];
      std::memcpy(cellsBefore, cells, sizeof cells);

      chooseComputerMove();

      const char* expected = START_MOVES[position == 8 ? 0 : position];
      EXPECT_EQ(squareName(bestColumn, bestRow), expected);
      // Gain 4, and at level 2 a best reply of 4 as well.
      const int bit = position == 8 ? 0 : 1;
      EXPECT_EQ(bestScore, level == 1 ? 8 + bit : bit);
      EXPECT_EQ(randomDraws - drawsBefore, 8u);
      EXPECT_EQ(std::memcmp(cellsBefore, cells, sizeof cells), 0);
      EXPECT_EQ(sideToMove, WHITE);
      EXPECT_EQ(panelRow(PANEL_REPORT_ROW),
                "Hmm... " + std::string(expected) + " =  " + std::to_string(bestScore));
    }
  }
}

// White at B1 fills the board (C1 is claimed), leaving Black no reply; at C1
// it leaves B1 open to Black. B1 gains more, so level 1 takes it; level 2
// scores it 2 x 8 + bit - 1536 and takes C1.
TEST_F(MoveChoiceTest, AMoveThatLeavesNoReplyComesLast) {
  const std::vector<std::string> position = {"B..W", "BWBB", "BBBB", "BBBB"};
  for (int16_t level : {1, 2}) {
    SCOPED_TRACE(level);
    boardText::load(position);
    sideToMove = WHITE;
    gameSettings.iqLevel = level;
    const int bits = nextBits(2)[1];
    chooseComputerMove();
    EXPECT_EQ(squareName(bestColumn, bestRow), level == 1 ? "B1" : "C1");
    // C1 gains 5 and Black's best reply (B1) gains 1.
    if (level == 2) {
      EXPECT_EQ(bestScore, 2 * 5 + bits - 2 * 1);
    }
    EXPECT_EQ(boardText::rows(), position);
    EXPECT_EQ(sideToMove, WHITE);
  }
}

TEST_F(MoveChoiceTest, TheOnlyMoveEndingTheGameScoresWithTheWrap) {
  boardText::load({"B.WW", "BWBB", "BBBB", "BBBB"});
  sideToMove = WHITE;
  ASSERT_EQ(tryMove(2, 1, WHITE, PROBE), 1);
  const int gain = moveGain;
  const int bit = nextBits(1)[0];
  chooseComputerMove();
  EXPECT_EQ(squareName(bestColumn, bestRow), "B1");
  EXPECT_EQ(bestScore, 2 * gain + bit - 1536);
  EXPECT_EQ(panelRow(PANEL_REPORT_ROW), "Hmm... B1 =  " + std::to_string(bestScore));
}

TEST_F(MoveChoiceTest, NoLegalMoveChoosesNothingDrawsNothingPrintsNothing) {
  boardText::load({"BWBW", "WBWB", "BWBW", "WBWB"});
  static uint8_t before[pc::VIDEO_MEMORY_CAPACITY];
  static uint8_t after[pc::VIDEO_MEMORY_CAPACITY];
  const int size = pc::videoMemory(before, sizeof before);
  for (int16_t level : {1, 2}) {
    gameSettings.iqLevel = level;
    bestColumn = 3;
    bestRow = 3;
    const uint32_t draws = randomDraws;
    chooseComputerMove();
    EXPECT_EQ(bestColumn, 0);
    EXPECT_EQ(bestRow, 0);
    EXPECT_EQ(bestScore, NO_SCORE);
    EXPECT_EQ(randomDraws, draws);
  }
  ASSERT_EQ(pc::videoMemory(after, sizeof after), size);
  EXPECT_EQ(std::memcmp(before, after, size), 0);
}

}  // namespace
