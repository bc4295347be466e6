// The virtual PC: turning video memory into a frame, reading the screen back
// as text, and a minute of the program polling on the headless host.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

void setMode(uint8_t mode) {
  pc::regs.ax = mode;
  pc::interrupt(0x10);
}

void teletype(const char* text) {
  for (; *text != '\0'; ++text) {
    pc::regs.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*text));
    pc::regs.bx = 0x0F;
    pc::interrupt(0x10);
  }
}

// A full screen of text over a striped bitmap, as a board screen has.
void fillScreen(uint8_t mode) {
  setMode(mode);
  const uint16_t segment = mode == 0x10 ? 0xA000 : 0xB800;
  for (int at = 0; at < 0x4000; ++at) {
    pc::pokeByte(segment, static_cast<uint16_t>(at), static_cast<uint8_t>(at * 37));
  }
  for (int row = 0; row < 24; ++row) teletype("KORVELAN board 8 x 8 Score: 12 White to move\r\n");
}

void renderMode(benchmark::State& state, uint8_t mode) {
  headless::VirtualHost host;
  pc::powerOn(host, {});
  fillScreen(mode);
  static pc::Frame frame;
  for (auto _ : state) {
    pc::renderFrame(frame);
    benchmark::DoNotOptimize(frame.pixels[0]);
  }
  pc::resetMachineState();
}

void BM_RenderText(benchmark::State& state) {
  renderMode(state, 3);
}
void BM_RenderCga(benchmark::State& state) {
  renderMode(state, 6);
}
void BM_RenderEga(benchmark::State& state) {
  renderMode(state, 0x10);
}

void screenTextMode(benchmark::State& state, uint8_t mode) {
  headless::VirtualHost host;
  pc::powerOn(host, {});
  fillScreen(mode);
  static char text[8000];
  for (auto _ : state) benchmark::DoNotOptimize(pc::screenText(text, sizeof text));
  pc::resetMachineState();
}

void BM_ScreenTextText(benchmark::State& state) {
  screenTextMode(state, 3);
}
void BM_ScreenTextCga(benchmark::State& state) {
  screenTextMode(state, 6);
}
void BM_ScreenTextEga(benchmark::State& state) {
  screenTextMode(state, 0x10);
}

// The game loop's wait: keys, mouse and the tick count polled for one
// virtual minute, the idle jumps skipping what cannot change.
void BM_PollingMinute(benchmark::State& state) {
  for (auto _ : state) {
    headless::VirtualHost host;
    pc::powerOn(host, {});
    setMode(0x10);
    while (pc::now() < 60 * pc::CLOCK_HZ) {
      pc::regs.ax = 0x0600;
      pc::regs.dx = 0x00FF;
      pc::interrupt(0x21);
      pc::regs.ax = 3;
      pc::interrupt(0x33);
      for (uint16_t offset = 0x6C; offset < 0x70; ++offset) pc::peekByte(0x40, offset);
    }
    benchmark::DoNotOptimize(host.requests);
  }
  pc::resetMachineState();
}

// Waiting for retraces, as every animation step does, for one virtual minute.
void BM_RetraceMinute(benchmark::State& state) {
  for (auto _ : state) {
    headless::VirtualHost host;
    pc::powerOn(host, {});
    while (pc::now() < 60 * pc::CLOCK_HZ) {
      while ((pc::inPort(0x3DA) & 8) != 0) {
      }
      while ((pc::inPort(0x3DA) & 8) == 0) {
      }
    }
    benchmark::DoNotOptimize(host.requests);
  }
  pc::resetMachineState();
}

BENCHMARK(BM_RenderText);
BENCHMARK(BM_RenderCga);
BENCHMARK(BM_RenderEga);
BENCHMARK(BM_ScreenTextText);
BENCHMARK(BM_ScreenTextCga);
BENCHMARK(BM_ScreenTextEga);
BENCHMARK(BM_PollingMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetraceMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
