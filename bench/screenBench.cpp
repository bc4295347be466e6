// What drawing costs on the virtual PC: whole boards, the menu frame, a panel
// line and a tick read, in wall time and in the machine's own clock periods.
#include <benchmark/benchmark.h>

#include "devices/tick.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "rules/board.h"
#include "rules/random.h"
#include "screen/renderer.h"
#include "screen/video.h"

namespace {

headless::VirtualHost host;

void powerOnWithBoard(int16_t kind, int16_t size) {
  host = headless::VirtualHost{};
  pc::powerOn(host, pc::MachineConfig{});
  displayKind = kind;
  gameSettings.boardColumns = size;
  gameSettings.boardRows = size;
  rowStride = static_cast<int16_t>(size + 2);
  setUpBoard();
  setCellGeometry(BOARD_GEOMETRY);
  enterGraphicsMode();
}

// Machine time per iteration, so the figures say what the program would spend.
template <typename F>
void measure(benchmark::State& state, F&& work) {
  int64_t start = pc::now();
  for (auto _ : state) work();
  state.counters["clocks"] = benchmark::Counter(static_cast<double>(pc::now() - start),
                                                benchmark::Counter::kAvgIterations);
}

void BM_RedrawBoard(benchmark::State& state) {
  powerOnWithBoard(static_cast<int16_t>(state.range(0)), static_cast<int16_t>(state.range(1)));
  measure(state, [] { redrawBoard(); });
}
BENCHMARK(BM_RedrawBoard)->Args({1, 8})->Args({1, 19})->Args({0, 8})->Args({0, 19});

void BM_MenuFrame(benchmark::State& state) {
  powerOnWithBoard(1, 8);
  setCellGeometry(MENU_GEOMETRY);
  measure(state, [] { drawMenuFrame(); });
  resetRandom();
}
BENCHMARK(BM_MenuFrame);

void BM_PanelClearPrint(benchmark::State& state) {
  powerOnWithBoard(1, 8);
  measure(state, [] { panelClearPrint("Black to move", 7); });
}
BENCHMARK(BM_PanelClearPrint);

void BM_TickCount(benchmark::State& state) {
  powerOnWithBoard(1, 8);
  measure(state, [] { benchmark::DoNotOptimize(tickCount()); });
}
BENCHMARK(BM_TickCount);

}  // namespace

BENCHMARK_MAIN();
