#include <gtest/gtest.h>

#include "support/benchBoards.h"
#include "support/countingAllocator.h"
#include "unit/computer/computerFixture.h"

namespace {

using SearchAllocationTest = ComputerTest;

// A crowded largest board, the search's heaviest case, with every report
// going to the screen.
TEST_F(SearchAllocationTest, SearchAllocatesNothing) {
  setUpCrowdedBoard(19, 99);
  setCellGeometry(BOARD_GEOMETRY);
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
