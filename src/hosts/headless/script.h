// The script of a headless run: timed key presses, mouse moves and dumps of
// the screen and the game, read and checked in full before the run starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// A key as the PC keyboard hands it to the BIOS: character code and scan code.
struct KeyCode {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool operator==(const KeyCode&) const = default;
};

// The key a PC keyboard (US layout) gives for the key name `name` with NumLock
// as given. Returns 1 with `key` filled, 0 for a known key that gives nothing
// (keypad 5 with NumLock off), -1 for an unknown name.
int keyForName(std::string_view name, bool numLock, KeyCode& key);

enum class StepKind { Keys, Mouse, Shot, Text, Vram, State, End };

// One line of the script, with its keys already resolved (NumLock is the
// script's own state as it stood on that line).
struct Step {
  int line = 0;
  int64_t clock = 0;  // machine time at which the step runs
  StepKind kind = StepKind::Keys;
  std::vector<KeyCode> keys;  // Keys: pressed in this order (from `key` or `type`)
  int16_t mouseX = 0;
  int16_t mouseY = 0;
  uint16_t mouseButtons = 0;
  std::string file;  // Shot, Text, Vram
};

struct Script {
  std::vector<Step> steps;  // in time order
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Reads a whole script; on the first fault fills `error` and returns false.
bool parseScript(std::string_view text, Script& script, ScriptError& error);

// Script times are virtual milliseconds since power-on, kept in microseconds.
int64_t clockOfMicroseconds(int64_t microseconds);
// A machine time as milliseconds with three decimals ("1000.000").
std::string millisecondsText(int64_t clock);

}  // namespace headless
