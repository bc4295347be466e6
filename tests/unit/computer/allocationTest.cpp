#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "unit/computer/computerFixture.h"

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
  const int before = allocations;
  gameSettings.iqLevel = 2;
  chooseComputerMove();
  gameSettings.iqLevel = 1;
  chooseComputerMove();
  EXPECT_GT(bestColumn, 0);
  EXPECT_EQ(allocations, before);
}

}  // namespace
