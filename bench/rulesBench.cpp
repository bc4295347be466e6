// The move rule in the computer's inner loop: single probes and whole-board counts.
#include <benchmark/benchmark.h>

#include "rules/board.h"
#include "rules/moveRule.h"
#include "support/benchBoards.h"

namespace {

// The board is set up once, outside the timed loop, so the repeated calls count on PROBE leaving
// the cells as they were.
void probe(benchmark::State& state, int16_t column, int16_t row) {
  setUpDefaultBoard();
  for (auto _ : state) benchmark::DoNotOptimize(tryMove(column, row, WHITE, PROBE));
}

void BM_ProbeLegal(benchmark::State& state) {
  probe(state, 4, 3);
}
void BM_ProbeIllegalOneColour(benchmark::State& state) {
  probe(state, 3, 2);
}
void BM_ProbeOccupied(benchmark::State& state) {
  probe(state, 4, 4);
}

void BM_ProbeLegalCrowded19(benchmark::State& state) {
  setUpCrowdedBoard();
  // Column 0 means nothing found yet: the break leaves only the inner loop, and the outer
  // condition then ends the row scan.
  int16_t column = 0;
  int16_t row = 0;
  // The legal square nearest the middle row, as most of a search's probes are.
  for (int16_t r = 10; r <= 19 && column == 0; ++r) {
    // Columns 2 to 18 keep the square's 3 x 3 block within columns 1 to 19, clear of the side
    // borders.
    for (int16_t c = 2; c <= 18; ++c) {
      if (tryMove(c, r, WHITE, PROBE) == 1) {
        column = c;
        row = r;
        break;
      }
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(tryMove(column, row, WHITE, PROBE));
}

void BM_ProbeLegalEdge(benchmark::State& state) {
  setUpDefaultBoard();
  // Stones of both colours touch (1, 3), whose block also takes in border column 0.
  cells[gridIndex(1, 4)] = WHITE;
  cells[gridIndex(1, 2)] = BLACK;
  for (auto _ : state) benchmark::DoNotOptimize(tryMove(1, 3, WHITE, PROBE));
}

void BM_CountLegalMovesStart(benchmark::State& state) {
  setUpDefaultBoard();
  for (auto _ : state) benchmark::DoNotOptimize(countLegalMoves());
}

void BM_CountLegalMovesCrowded19(benchmark::State& state) {
  setUpCrowdedBoard();
  // Counted before timing starts, so the legal total is reported beside the time without adding to
  // it.
  state.counters["legal"] = countLegalMoves();
  for (auto _ : state) benchmark::DoNotOptimize(countLegalMoves());
}

}  // namespace

BENCHMARK(BM_ProbeLegal);
BENCHMARK(BM_ProbeIllegalOneColour);
BENCHMARK(BM_ProbeOccupied);
BENCHMARK(BM_ProbeLegalCrowded19);
BENCHMARK(BM_ProbeLegalEdge);
BENCHMARK(BM_CountLegalMovesStart);
BENCHMARK(BM_CountLegalMovesCrowded19);
BENCHMARK_MAIN();
