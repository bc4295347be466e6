/*
 * Expects the allocation count to stay the same through board set-up, probes of all squares, a
 * committed move, move counting and scoring.
 */
#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/moveRule.h"
#include "support/countingAllocator.h"
#include "unit/rules/boardText.h"

namespace {

TEST(AllocationTest, RulesAllocateNothing) {
  boardText::newGame(19);
  // Read after newGame, so its allocations do not count.
  const int before = allocationCount;
  setUpBoard();
  for (int16_t r = 1; r <= 19; ++r) {
    for (int16_t c = 1; c <= 19; ++c) tryMove(c, r, WHITE, PROBE);
  }
  tryMove(9, 9, WHITE, COMMIT);
  countLegalMoves();
  computeScores();
  EXPECT_EQ(allocationCount, before);
  resetBoardState();
  resetMoveRuleState();
}

}  // namespace
