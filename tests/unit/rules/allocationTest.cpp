#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "rules/board.h"
#include "rules/moveRule.h"
#include "unit/rules/boardText.h"

namespace {
int allocations = 0;
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST(AllocationTest, RulesAllocateNothing) {
  boardText::newGame(19);
  const int before = allocations;
  setUpBoard();
  for (int16_t r = 1; r <= 19; ++r) {
    for (int16_t c = 1; c <= 19; ++c) tryMove(c, r, WHITE, 0);
  }
  tryMove(9, 9, WHITE, 1);
  countLegalMoves();
  computeScores();
  EXPECT_EQ(allocations, before);
  resetBoardState();
  resetMoveRuleState();
}

}  // namespace
