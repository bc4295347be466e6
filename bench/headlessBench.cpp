// The headless runner: a virtual minute of the whole program waiting on the
// title menu, whole demonstration games, and the cost of a `shot`.
#include <benchmark/benchmark.h>

#include <string>

#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/png.h"
#include "hosts/shared/script.h"
#include "pc/host.h"
#include "rules/moveRule.h"

namespace {

// The whole program from power-on through the script `text`; `finished`, if
// given, tells afterwards whether the run got as far as it should.
void runScript(benchmark::State& state, const std::string& text, bool (*finished)() = nullptr) {
  hosts::Script script;
  hosts::ScriptError error;
  if (!hosts::parseScript(text, script, error)) state.SkipWithError(error.message.c_str());
  for (auto _ : state) {
    headless::VirtualHost host;
    headless::RunOutputs outputs;
    headless::scheduleScript(host, script, outputs);
    pc::powerOn(host, {});
    resetProgramState();
    try {
      runProgram();
    } catch (const pc::PowerOff&) {
    }
    benchmark::DoNotOptimize(host.requests);
  }
  if (finished != nullptr && !finished()) state.SkipWithError("the run ended too early");
  pc::resetMachineState();
  resetProgramState();
}

// The notice answered with `answer`, then a minute on the menu, which
// twinkles its frame and draws random numbers all the while.
void menuMinute(benchmark::State& state, const char* answer) {
  runScript(state, std::string("100 key ") + answer + "\n60100 end\n");
}

void BM_MenuMinuteEga(benchmark::State& state) {
  menuMinute(state, "e");
}
void BM_MenuMinuteCga(benchmark::State& state) {
  menuMinute(state, "c");
}

// A demonstration game at play level 2 in EGA from the menu's SPACE and "a"
// to a little after its last move (25 moves on the default board, 80 on
// 19 x 19), so that the wait on the verdict does not swamp the game.
void demoGame(benchmark::State& state, const std::string& text) {
  runScript(state, text, [] { return countLegalMoves() == 0; });
}

void BM_DemoGameDefault(benchmark::State& state) {
  demoGame(state, "500 key e\n+1500 key Space\n+1000 key a\n+10000 end\n");
}
void BM_DemoGame19(benchmark::State& state) {
  demoGame(state,
           "500 key e\n+1500 key + + + + + + + + + + +\n+500 key Space\n+1000 key a\n"
           "+31000 end\n");
}

void BM_ShotPng(benchmark::State& state) {
  static pc::Frame frame;
  frame.width = 640;
  frame.height = 350;
  for (int i = 0; i < frame.width * frame.height; ++i)
    frame.pixels[i] = static_cast<uint8_t>((i / 640 / 25 + i % 640 / 40) % 16);
  for (auto _ : state) benchmark::DoNotOptimize(hosts::encodePng(frame).size());
}

BENCHMARK(BM_MenuMinuteEga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuMinuteCga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoGameDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoGame19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
