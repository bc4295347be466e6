// Feeds an arbitrary stream of keys, mouse states and pauses into the whole
// program on the headless host, and checks the board's invariants after every
// change of the board (a set-up or a committed move).
//
// Input: byte 0 chooses the machine and a quick start (bits 0-1 the display
// answer c/e/v/none, bit 2 no retrace, bit 3 no mouse driver, bit 4 SPACE on the
// menu); then pairs of bytes, each one event: a key, a mouse state or a pause.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "flow/programFlow.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/realClock.h"
#include "pc/host.h"
#include "rules/boardCheck.h"

namespace {

struct Key {
  uint8_t character;
  uint8_t scanCode;
};

// The keys the program's screens act on, and a few they drop.
constexpr Key KEYS[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'6', 0x07}, {'7', 0x08},  //
    {'8', 0x09}, {'9', 0x0A}, {'5', 0x06}, {'0', 0x0B}, {0, 0x48},   {0, 0x50},    //
    {0, 0x4B},   {0, 0x4D},   {0, 0x47},   {0, 0x49},   {0, 0x4F},   {0, 0x51},    //
    {13, 0x1C},  {13, 0x1C},  {13, 0x1C},  {' ', 0x39}, {' ', 0x39}, {27, 0x01},   //
    {3, 0x2E},   {'x', 0x2D}, {'w', 0x11}, {'b', 0x30}, {'e', 0x12}, {'k', 0x25},  //
    {'g', 0x22}, {'a', 0x1E}, {'i', 0x17}, {'z', 0x2C}, {'!', 0x02}, {'+', 0x0D},  //
    {'-', 0x0C}, {'c', 0x2E}, {'v', 0x2F}, {'D', 0x20}, {8, 0x0E},   {'q', 0x10},  //
    {0, 0x3B},   {0, 0x3C},   {0, 0x3D},   {0, 0x3E},   {0, 0x3F},   {0, 0x40},    //
    {0, 0x43},   {0, 0x44},   {0, 0x56},   {0, 0x20},   {7, 0x22},   {0, 0x3B},    //
};
constexpr int KEY_COUNT = sizeof KEYS / sizeof KEYS[0];

constexpr int64_t MS = hosts::CLOCKS_PER_MILLISECOND;

// The game hands over the board after every set-up and every move played.
void checkBoardOrStop() {
  if (const char* fault = checkBoard()) {
    std::fprintf(stderr, "board fault: %s\n", fault);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  resetProgramState();
  boardChangeHook = checkBoardOrStop;

  headless::VirtualHost host;
  pc::MachineConfig config;
  config.timeOfDayClocks = 12 * 3600 * pc::CLOCK_HZ;
  config.retracePresent = (data[0] & 4) == 0;
  config.mousePresent = (data[0] & 8) == 0;
  pc::powerOn(host, config);

  int64_t t = 200 * MS;
  const int display = data[0] & 3;
  if (display < 3) {
    const uint8_t answer = "cev"[display];
    host.at(t, [answer] { pc::pressKey(answer, 0x2E); });
    if (data[0] & 16) host.at(t + 1000 * MS, [] { pc::pressKey(' ', 0x39); });
    t += 1200 * MS;
  }
  for (size_t i = 1; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    const uint8_t arg = data[i + 1];
    if (op < 150) {
      const Key key = KEYS[(op + arg) % KEY_COUNT];
      host.at(t, [key] { pc::pressKey(key.character, key.scanCode); });
      t += (arg & 7) * 20 * MS;
    } else if (op < 200) {
      const int16_t x = static_cast<int16_t>(((op - 150) * 640) / 50);
      const int16_t y = static_cast<int16_t>((arg & 0x3F) * 350 / 64);
      const uint16_t buttons = arg >> 6;
      host.at(t, [x, y, buttons] { pc::setMouse(x, y, buttons); });
      t += 30 * MS;
    } else {
      t += arg * 10 * MS;
    }
  }
  host.powerOffAt = t + 3000 * MS;
  try {
    runProgram();
  } catch (const pc::PowerOff&) {
  }
  return 0;
}
