// The script of a run: how the machine is switched on, timed key presses,
// mouse moves, dumps of the screen and the game, and checks of the game's
// state, read and checked in full before the run starts. A recording of a
// session is such a script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// A key as the PC keyboard hands it to the BIOS: character code and scan code.
struct KeyCode {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool operator==(const KeyCode&) const = default;
};

// What a key name gives: a key, nothing (a known key that gives none, such as
// keypad 5 with NumLock off), or no key of that name at all.
enum class KeyFound { Unknown = -1, Nothing = 0, Key = 1 };

// The key a PC keyboard (US layout) gives for the key name `name` with NumLock
// as given; "CCh:SSh" names a character and scan code in hex as they stand.
// `key` is filled when a key is found.
KeyFound keyForName(std::string_view name, bool numLock, KeyCode& key);
// The name a script gives `key` with NumLock as given: the plainest that
// keyForName reads back as exactly this key.
std::string keyWord(const KeyCode& key, bool numLock);

enum class StepKind { Keys, Mouse, Shot, Text, Vram, State, Check, End };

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
  std::string file;  // Shot, Text, Vram: the file; Check: the state line expected
};

// A condition the header may switch on or off, or leave to the runner.
enum class OnOff { Unset = -1, Off = 0, On = 1 };

// The header's power-on conditions; -1 and Unset where the script leaves them
// to the runner.
struct PowerOn {
  int64_t timeOfDayClocks = -1;  // clock periods since midnight
  OnOff retrace = OnOff::Unset;  // On: port 3DAh shows the retrace
  OnOff mouse = OnOff::Unset;    // On: a mouse driver is loaded
};

struct Script {
  PowerOn powerOn;
  std::vector<Step> steps;  // in time order
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Reads a script a line at a time as it arrives, each line checked against
// those before it: a recording streamed live is read as its file would be.
class ScriptReader {
 public:
  enum class LineKind { Skipped, Header, NumLock, Step };
  // Reads the next line, without its line end. Skipped for a blank line or a
  // comment, Header with powerOn() updated, NumLock, or Step with `step`
  // filled (its `line` is this line's number); false with `message` set on a
  // fault, after which the reader is as it was before the line.
  bool read(std::string_view line, LineKind& kind, Step& step, std::string& message);
  const PowerOn& powerOn() const { return powerOn_; }
  bool numLock() const { return numLock_; }
  bool ended() const { return ended_; }
  int lineNumber() const { return lineNumber_; }
  int64_t lastClock() const { return lastClock_; }

 private:
  bool readTimed(std::string_view timeWord, std::string_view line, LineKind& kind, Step& step,
                 std::string& message);

  PowerOn powerOn_;
  bool numLock_ = true;  // on at power-on
  bool ended_ = false;
  bool timed_ = false;  // a timed line has been read: no more header lines
  int64_t lastMicroseconds_ = 0;
  int64_t lastClock_ = 0;
  int lineNumber_ = 0;
};

// Reads a whole script; on the first fault fills `error` and returns false.
bool parseScript(std::string_view text, Script& script, ScriptError& error);

// Script times are virtual milliseconds since power-on, kept in microseconds.
int64_t clockOfMicroseconds(int64_t microseconds);
// A machine time as milliseconds with three decimals ("1000.000").
std::string millisecondsText(int64_t clock);
// The clock-exact time of a line: "@" and clock periods since power-on.
std::string clockWord(int64_t clock);
// Reads a clockWord; false if malformed or later than a script may run.
bool parseClockWord(std::string_view word, int64_t& clock);

// "HH:MM:SS" exactly, from 00:00:00 to 23:59:59, into seconds since midnight.
bool parseTimeOfDay(std::string_view text, int& seconds);
// The BIOS day has 1,573,040 ticks, a little short of 86,400 true seconds, so
// a time of day is placed on that day's scale: 23:59:59 stays before midnight.
int64_t clocksOfTimeOfDay(int seconds);

}  // namespace hosts
