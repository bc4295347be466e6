// The headless runner: a virtual minute of the whole program waiting on the
// title menu, and the cost of a `shot`.
#include <benchmark/benchmark.h>

#include <string>

#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/png.h"
#include "hosts/shared/script.h"
#include "pc/host.h"

namespace {

// The notice answered with `answer`, then a minute on the menu, which
// twinkles its frame and draws random numbers all the while.
void menuMinute(benchmark::State& state, const char* answer) {
  hosts::Script script;
  hosts::ScriptError error;
  const std::string text = std::string("100 key ") + answer + "\n60100 end\n";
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
  pc::resetMachineState();
  resetProgramState();
}

void BM_MenuMinuteEga(benchmark::State& state) {
  menuMinute(state, "e");
}
void BM_MenuMinuteCga(benchmark::State& state) {
  menuMinute(state, "c");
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
BENCHMARK(BM_ShotPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
