#include <gtest/gtest.h>

#include "support/countingAllocator.h"
#include "unit/computer/computerFixture.h"

namespace {

using SearchAllocationTest = ComputerTest;

// A crowded largest board, the search's heaviest case, with every report
// going to the screen.
TEST_F(SearchAllocationTest, SearchAllocatesNothing) {
  boardText::newGame(19);
  uint32_t state = 99;
  for (int r = 1; r <= 19; ++r) {
    for (int c = 1; c <= 19; ++c) {
      state = state * 1103515245u + 12345u;
      const uint32_t roll = (state >> 16) % 10;
      cells[gridIndex(c, r)] = roll < 3 ? EMPTY : roll < 6 ? WHITE : BLACK;
    }
  }
  setCellGeometry(0);
  redrawBoard();
  const int before = allocationCount;
  gameSettings.iqLevel = 2;
  chooseComputerMove();
  gameSettings.iqLevel = 1;
  chooseComputerMove();
  EXPECT_GT(bestColumn, 0);
  EXPECT_EQ(allocationCount, before);
}

}  // namespace
