// The computer's move choice at both play levels, with its reports going to
// the virtual PC's screen as in a game.
#include <benchmark/benchmark.h>

#include "computer/moveChoice.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "rules/board.h"
#include "screen/renderer.h"
#include "screen/video.h"
#include "support/benchBoards.h"

namespace {

headless::VirtualHost host;

template <typename SetUp>
void choose(benchmark::State& state, SetUp setUp, int16_t level) {
  pc::powerOn(host, pc::MachineConfig{});
  displayKind = 1;
  setUp();
  setCellGeometry(BOARD_GEOMETRY);
  enterGraphicsMode();
  redrawBoard();
  gameSettings.iqLevel = level;
  for (auto _ : state) {
    chooseComputerMove();
    benchmark::DoNotOptimize(bestScore);
  }
}

void BM_Level1Start(benchmark::State& state) {
  choose(state, setUpDefaultBoard, 1);
}
void BM_Level2Start(benchmark::State& state) {
  choose(state, setUpDefaultBoard, 2);
}
void BM_Level1Crowded19(benchmark::State& state) {
  choose(
      state, [] { setUpCrowdedBoard(); }, 1);
}
void BM_Level2Crowded19(benchmark::State& state) {
  choose(
      state, [] { setUpCrowdedBoard(); }, 2);
}
// How level 2 grows with the board: crowded boards of each size.
void BM_Level2CrowdedSize(benchmark::State& state) {
  const auto size = static_cast<int16_t>(state.range(0));
  choose(
      state, [size] { setUpCrowdedBoard(size); }, 2);
}

}  // namespace

BENCHMARK(BM_Level1Start);
BENCHMARK(BM_Level2Start);
BENCHMARK(BM_Level1Crowded19)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level2Crowded19)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level2CrowdedSize)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Arg(19)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
