/*
 * Turns script text into timed steps, and key codes into the names a script gives them.
 * parseScript cuts the text into lines and hands each to a ScriptReader, which resolves key names
 * at once, so that a step holds finished codes. The reader carries the last time, the NumLock
 * state and the end mark from line to line, so lines must be fed in order. A longer key name
 * becomes a keyboard position and modifiers, which mapKey turns into a code; keyWord goes the
 * other way by trying names through keyForName until one gives the key.
 */
#include "hosts/shared/script.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hosts/shared/decimal.h"
#include "hosts/shared/files.h"
#include "hosts/shared/pcKeyboard.h"
#include "pc/host.h"

namespace hosts {

namespace {

// Keys named by a word (compared without regard to case), by their position
// and the modifiers that make them.
struct NamedKey {
  const char* name;
  uint16_t usage;
  uint8_t modifiers;
};
// keyWord tries these in order and takes the first that gives its key, so the order decides which
// of two equal names is written.
constexpr NamedKey NAMED_KEYS[] = {
    {"enter", USAGE_ENTER, 0},
    {"esc", USAGE_ESCAPE, 0},
    {"space", USAGE_SPACE, 0},
    {"backspace", USAGE_BACKSPACE, 0},
    {"tab", USAGE_TAB, 0},
    {"up", USAGE_UP, 0},
    {"down", USAGE_DOWN, 0},
    {"left", USAGE_LEFT, 0},
    {"right", USAGE_RIGHT, 0},
    {"home", USAGE_HOME, 0},
    {"end", USAGE_END, 0},
    {"pgup", USAGE_PAGE_UP, 0},
    {"pgdn", USAGE_PAGE_DOWN, 0},
    {"ins", USAGE_INSERT, 0},
    {"del", USAGE_DELETE, 0},
    {"kp+", USAGE_KP_PLUS, 0},
    {"kp-", USAGE_KP_MINUS, 0},
    {"kp*", USAGE_KP_MULTIPLY, 0},
    {"kp/", USAGE_KP_DIVIDE, 0},
    {"kpenter", USAGE_KP_ENTER, 0},
    {"prtsc", USAGE_PRINT_SCREEN, 0},
};

// The limit also keeps the conversions inside 64 bits: 10^12 microseconds times about 1.19 million
// periods a second is about 1.2 * 10^18, and an int64_t holds 9.2 * 10^18.
constexpr int64_t MAX_MICROSECONDS = 1000000000LL * 1000;  // a million virtual seconds
constexpr int SECONDS_PER_DAY = 86400;

// Only ASCII letters change, whatever the locale; other bytes pass through as they are.
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A text shorter than the prefix is compared whole and so does not match.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "f1".."f10" → 0..9, otherwise -1.
int functionKeyNumber(std::string_view name) {
  // The last digit counts on from 9: "f10" gives 9, "f11" 10 and "f12" 11.
  if (name == "f10" || name == "f11" || name == "f12") return 9 + (name[2] - '0');
  if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') return name[1] - '1';
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return text.substr(i);
}

std::string_view trimEnd(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && isSpace(text[n - 1])) --n;
  return text.substr(0, n);
}

// Cuts the first word off `text` (which must not start with a blank).
std::string_view nextWord(std::string_view& text) {
  // The blank that ended the word stays at the front of `text`; readTimed needs it there to drop
  // exactly one blank after `type`. An empty text gives an empty word.
  size_t n = 0;
  while (n < text.size() && !isSpace(text[n])) ++n;
  std::string_view word = text.substr(0, n);
  text = text.substr(n);
  return word;
}

// Milliseconds with up to three decimals, into microseconds; false if malformed or too large.
bool parseMilliseconds(std::string_view text, int64_t& microseconds) {
  // Without a point, find returns npos and min turns that into the length, so the whole text is
  // the whole part.
  const size_t point = std::min(text.find('.'), text.size());
  int64_t whole = 0;
  if (!parseDecimal(text.substr(0, point), 0, MAX_MICROSECONDS / 1000, whole)) return false;
  int64_t fraction = 0;
  if (point < text.size()) {
    const std::string_view digits = text.substr(point + 1);
    if (digits.size() > 3 || !parseDecimal(digits, 0, 999, fraction)) return false;
    // Pads the missing decimals: "1.5" has one digit, so 5 becomes 50, then 500, and the result is
    // 1500 microseconds.
    for (size_t k = digits.size(); k < 3; ++k) fraction *= 10;
  }
  microseconds = whole * 1000 + fraction;
  // The whole part may equal the limit, so a fraction can still go past it: "1000000000.001" is
  // refused here.
  return microseconds <= MAX_MICROSECONDS;
}

// A word of the script as an error quotes it: cut short and with its control
// characters escaped, so that a script cannot drive the terminal.
std::string quoted(std::string_view text) {
  return "'" + printable(text) + "'";
}

std::string microsecondsText(int64_t microseconds) {
  char text[32];
  // The remainder keeps its leading zeros: 1005 microseconds print as "1.005".
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(microseconds / 1000),
                static_cast<long long>(microseconds % 1000));
  return text;
}

// The key the keyboard gives for a position and modifiers, with `key` filled
// when it gives one. Typed characters are the US layout's.
KeyFound keyOfPosition(uint16_t usage, uint8_t modifiers, KeyCode& key) {
  // mapKey is asked with the key's unshifted character. A key it sends to the machine brings its
  // own codes; for one it leaves to text, the character comes from the layout with Shift applied
  // below, and only the scan code from mapKey.
  const KeyOutcome outcome =
      mapKey(usage, static_cast<unsigned char>(usCharacter(usage, false)), modifiers, false);
  if (outcome.toMachine) {
    key = {outcome.character, outcome.scanCode};
    return KeyFound::Key;
  }
  const char typed = usCharacter(usage, (modifiers & MOD_SHIFT) != 0);
  if (!outcome.takesText || typed == 0) return KeyFound::Nothing;
  key = {static_cast<uint8_t>(typed), outcome.scanCode};
  return KeyFound::Key;
}

// Takes lower-case digits only, so the text must have been through lowerCase first.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "CCh:SSh": a character and scan code as they stand.
bool rawKey(std::string_view lower, KeyCode& key) {
  // The length is tested first, which keeps the indexed reads in range. "1bh:01h" has its digits
  // at 0, 1, 4 and 5 and gives character 27 with scan code 1.
  if (lower.size() != 7 || lower[2] != 'h' || lower[3] != ':' || lower[6] != 'h') return false;
  const int digits[4] = {hexDigit(lower[0]), hexDigit(lower[1]), hexDigit(lower[4]),
                         hexDigit(lower[5])};
  for (int d : digits) {
    if (d < 0) return false;
  }
  key = {static_cast<uint8_t>(digits[0] * 16 + digits[1]),
         static_cast<uint8_t>(digits[2] * 16 + digits[3])};
  return true;
}

// A key named without modifiers ("enter", "kp7", "f11", "a"): its position, and
// Shift when a character is its key's shifted one.
bool positionOfName(std::string_view lower, uint16_t& usage, uint8_t& modifiers) {
  // The table goes first because the keypad rule below takes only digits and the point, and would
  // refuse "kp+".
  for (const NamedKey& n : NAMED_KEYS) {
    if (lower == n.name) {
      usage = n.usage;
      modifiers = n.modifiers;
      return true;
    }
  }
  if (startsWith(lower, "kp") && lower.size() == 3) {
    const char c = lower[2];
    if ((c < '0' || c > '9') && c != '.') return false;
    // Keypad 1 to 9 are counted on from USAGE_KP_1, with 0 and the point apart: "kp7" is
    // USAGE_KP_1 + 6.
    usage = c == '.'   ? uint16_t{USAGE_KP_PERIOD}
            : c == '0' ? uint16_t{USAGE_KP_0}
                       : static_cast<uint16_t>(USAGE_KP_1 + (c - '1'));
    modifiers = 0;
    return true;
  }
  const int f = functionKeyNumber(lower);
  if (f >= 0) {
    usage = static_cast<uint16_t>(USAGE_F1 + f);
    modifiers = 0;
    return true;
  }
  // Letters arrive here in lower case and so bring no Shift, while a sign such as '!' adds the
  // Shift it needs.
  if (lower.size() == 1 && lower[0] != ' ') {
    bool shifted = false;
    usage = usageOfUsCharacter(lower[0], shifted);
    modifiers = shifted ? MOD_SHIFT : 0;
    return usage != 0;
  }
  return false;
}

struct Modifier {
  const char* prefix;
  uint8_t bit;
};
constexpr Modifier MODIFIERS[] = {{"shift-", MOD_SHIFT}, {"ctrl-", MOD_CTRL}, {"alt-", MOD_ALT}};

}  // namespace

KeyFound keyForName(std::string_view name, bool numLock, KeyCode& key) {
  const uint8_t numLockBit = numLock ? MOD_NUM_LOCK : 0;
  // A single character stands for itself with its case kept, so "A" and "a" differ, and NumLock
  // plays no part. A blank separates words, so it has to be named "space".
  if (name.size() == 1) {
    bool shifted = false;
    const uint16_t usage = usageOfUsCharacter(name[0], shifted);
    if (usage == 0 || name[0] == ' ') return KeyFound::Unknown;
    key = {static_cast<uint8_t>(name[0]), pcScanCode(usage)};
    return KeyFound::Key;
  }
  const std::string lower = lowerCase(name);
  if (rawKey(lower, key)) return KeyFound::Key;
  // Any of the modifiers before a key's name, each once: "ctrl-kp7", "alt-esc".
  std::string_view rest = lower;
  uint8_t held = 0;
  // Goes round again after each prefix found, so the order of the modifiers is free: "alt-ctrl-x"
  // loses "alt-" in the first round and "ctrl-" in the second. Something must remain after a
  // prefix, so "alt--" is Alt with the minus key. A repeated modifier is left in `rest` and makes
  // the name unknown.
  for (bool more = true; more;) {
    more = false;
    for (const Modifier& m : MODIFIERS) {
      const std::string_view prefix = m.prefix;
      if ((held & m.bit) == 0 && rest.size() > prefix.size() && startsWith(rest, prefix)) {
        held |= m.bit;
        rest.remove_prefix(prefix.size());
        more = true;
      }
    }
  }
  uint16_t usage = 0;
  uint8_t modifiers = 0;
  if (!positionOfName(rest, usage, modifiers)) return KeyFound::Unknown;
  return keyOfPosition(usage, held | modifiers | numLockBit, key);
}

std::string keyWord(const KeyCode& key, bool numLock) {
  // Each candidate is read back with the same NumLock state and must give exactly this key. A
  // keypad name is therefore chosen only where it holds for that state.
  auto gives = [&](std::string_view name) {
    KeyCode found;
    return keyForName(name, numLock, found) == KeyFound::Key && found == key;
  };
  if (key.character > ' ' && key.character < 0x7F) {
    const std::string single(1, static_cast<char>(key.character));
    if (gives(single)) return single;
  }
  std::vector<std::string> bases;
  for (const NamedKey& n : NAMED_KEYS) bases.push_back(n.name);
  for (int f = 1; f <= 12; ++f) bases.push_back("f" + std::to_string(f));
  for (const char* keypad :
       {"kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9", "kp."}) {
    bases.push_back(keypad);
  }
  std::vector<std::string> characters;
  // Capitals are left out because keyForName lowers longer names, so "ctrl-A" would only repeat
  // "ctrl-a". Signs that need Shift would add it to the prefix being tried.
  for (char c = '!'; c < 0x7F; ++c) {
    bool shifted = false;
    if (usageOfUsCharacter(c, shifted) != 0 && !shifted && !(c >= 'A' && c <= 'Z'))
      characters.push_back(std::string(1, c));
  }
  for (const char* prefix : {"", "shift-", "ctrl-", "alt-"}) {
    for (const std::string& base : bases) {
      if (gives(prefix + base)) return prefix + base;
    }
    // Without a prefix, a lone character has already been tried at the top.
    if (*prefix == 0) continue;
    for (const std::string& c : characters) {
      if (gives(prefix + c)) return prefix + c;
    }
  }
  char raw[8];
  // The fallback for a key no name gives: character 0 with scan code 71 becomes "00h:47h", which
  // rawKey reads back. Seven characters and the end mark fill `raw` exactly.
  std::snprintf(raw, sizeof raw, "%02Xh:%02Xh", key.character, key.scanCode);
  return raw;
}

// To the nearest clock period (0.84 microseconds), so a script time prints back as written.
int64_t clockOfMicroseconds(int64_t microseconds) {
  // Half the divisor is added before dividing, which rounds to the nearest for times from zero up.
  // A period is shorter than a microsecond, so different microseconds get different clocks.
  return (microseconds * pc::CLOCK_HZ + 500000) / 1000000;
}

std::string millisecondsText(int64_t clock) {
  // The inverse of clockOfMicroseconds, rounded to the nearest in the same way.
  return microsecondsText((clock * 1000000 + pc::CLOCK_HZ / 2) / pc::CLOCK_HZ);
}

bool parseTimeOfDay(std::string_view text, int& seconds) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  int parts[3] = {0, 0, 0};
  for (int part = 0; part < 3; ++part) {
    // The parts start at 0, 3 and 6. Values up to 99 pass here and meet their own limits below;
    // `seconds` is written only when all three hold.
    if (!parseDecimal(text.substr(part * 3, 2), 0, 99, parts[part])) return false;
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  return true;
}

int64_t clocksOfTimeOfDay(int seconds) {
  // Multiplying before dividing keeps the precision: 43200 seconds, noon, gives exactly half the
  // BIOS day.
  return seconds * (pc::TICKS_PER_DAY * pc::TICK_CLOCKS) / SECONDS_PER_DAY;
}

std::string clockWord(int64_t clock) {
  return "@" + std::to_string(clock);
}

namespace {

// "@clock": clock periods since power-on; false if malformed or too large.
bool parseClock(std::string_view text, int64_t& clock) {
  // The limit is that of the millisecond times, converted, so both ways of writing a time end at
  // the same moment.
  return parseDecimal(text, 0, clockOfMicroseconds(MAX_MICROSECONDS), clock);
}

// A header line: how the machine was switched on. False with `message` set
// when the line is not one.
bool parseHeader(std::string_view word, std::string_view arguments, PowerOn& powerOn,
                 std::string& message) {
  auto onOff = [&](OnOff& value) {
    // A second line for the same condition is refused even when it repeats the value.
    if (value != OnOff::Unset) {
      message = std::string(word) + " given twice";
      return false;
    }
    if (arguments != "on" && arguments != "off") {
      message = std::string(word) + ": " + quoted(arguments) + " is not on or off";
      return false;
    }
    value = arguments == "on" ? OnOff::On : OnOff::Off;
    return true;
  };
  if (word == "retrace") return onOff(powerOn.retrace);
  if (word == "mouse") return onOff(powerOn.mouse);
  // read passes only the three header words, so what remains here is time-of-day. Unset is -1, so
  // midnight, which is 0, counts as given.
  if (powerOn.timeOfDayClocks >= 0) {
    message = "time-of-day given twice";
    return false;
  }
  int seconds = 0;
  int64_t clock = 0;
  if (parseTimeOfDay(arguments, seconds)) {
    powerOn.timeOfDayClocks = clocksOfTimeOfDay(seconds);
    return true;
  }
  if (!arguments.empty() && arguments[0] == '@' && parseClock(arguments.substr(1), clock) &&
      clock < pc::TICKS_PER_DAY * pc::TICK_CLOCKS) {
    powerOn.timeOfDayClocks = clock;
    return true;
  }
  message = "time-of-day takes HH:MM:SS or @clock within the day, not " + quoted(arguments);
  return false;
}

}  // namespace

bool ScriptReader::read(std::string_view line, LineKind& kind, Step& step, std::string& message) {
  // Skipped and refused lines count too, so the number matches the line in the file.
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = skipSpaces(line);
  kind = LineKind::Skipped;
  if (line.empty() || line[0] == '#') return true;
  // Blank lines and comments have returned above, so they may still follow 'end'.
  if (ended_) {
    message = "'end' must be the last line";
    return false;
  }
  // The line is not empty and starts with no blank, so this word has at least one character and
  // readTimed may look at its first.
  const std::string_view timeWord = nextWord(line);
  if (timeWord == "time-of-day" || timeWord == "retrace" || timeWord == "mouse") {
    if (timed_) {
      message = "header line " + quoted(timeWord) + " after the first timed line";
      return false;
    }
    // Parsed into a copy, so that a refused header line changes nothing.
    PowerOn powerOn = powerOn_;
    if (!parseHeader(timeWord, trimEnd(skipSpaces(line)), powerOn, message)) return false;
    powerOn_ = powerOn;
    kind = LineKind::Header;
    return true;
  }
  // A faulty line leaves the reader as it was, so a stream can refuse it and go on.
  const ScriptReader before = *this;
  // The copy was taken after lineNumber_ was raised, so a refused line still counts while time,
  // NumLock and the rest go back.
  if (readTimed(timeWord, line, kind, step, message)) return true;
  *this = before;
  return false;
}

// Changes the reader's fields as it goes and leaves undoing them to read when it returns false.
bool ScriptReader::readTimed(std::string_view timeWord, std::string_view line, LineKind& kind,
                             Step& step, std::string& message) {
  auto fail = [&](std::string text) {
    message = std::move(text);
    return false;
  };
  timed_ = true;
  int64_t clock = 0;
  if (timeWord[0] == '@') {
    if (!parseClock(timeWord.substr(1), clock))
      return fail("bad time " + quoted(timeWord) + " (@ and clock periods since power-on)");
    if (clock < lastClock_)
      return fail("time goes backwards: " + quoted(timeWord) + " after " + clockWord(lastClock_));
    // Kept in microseconds as well, so that a following "+" time counts on from this one.
    lastMicroseconds_ = (clock * 1000000 + pc::CLOCK_HZ / 2) / pc::CLOCK_HZ;
  } else {
    const bool relative = timeWord[0] == '+';
    int64_t microseconds = 0;
    if (!parseMilliseconds(relative ? timeWord.substr(1) : timeWord, microseconds))
      return fail("bad time " + quoted(timeWord) + " (milliseconds, +milliseconds or @clock)");
    if (relative) {
      microseconds += lastMicroseconds_;
      // Each part may be within the limit while the sum is not. A relative time needs no check for
      // going backwards, since its number starts at 0.
      if (microseconds > MAX_MICROSECONDS) return fail("time " + quoted(timeWord) + " too late");
    } else if (microseconds < lastMicroseconds_) {
      return fail("time goes backwards: " + quoted(timeWord) + " after " +
                  microsecondsText(lastMicroseconds_) + " ms");
    }
    // Rounding to microseconds and back can lose a period. With periods of 0.84 microseconds,
    // "@22" is remembered as 18 microseconds, which converts to clock 21; the maximum keeps a
    // following "+0" at 22.
    clock = std::max(clockOfMicroseconds(microseconds), lastClock_);
    lastMicroseconds_ = microseconds;
  }
  lastClock_ = clock;

  line = skipSpaces(line);
  const std::string_view action = nextWord(line);
  if (action.empty()) return fail("missing action after the time");
  // `type` takes everything after the one blank that follows it, blanks included.
  const std::string_view typed = line.empty() ? line : line.substr(1);
  // The other actions see their arguments without the blanks at either end.
  const std::string_view arguments = trimEnd(skipSpaces(line));

  // `step` and `kind` are filled from here on even if the line fails further down, so a caller
  // must go by the return value first.
  step = Step{};
  step.line = lineNumber_;
  step.clock = clock;
  kind = LineKind::Step;
  if (action == "key") {
    step.kind = StepKind::Keys;
    std::string_view names = arguments;
    if (names.empty()) return fail("key: missing key name");
    while (!names.empty()) {
      const std::string_view name = nextWord(names);
      names = skipSpaces(names);
      KeyCode key;
      const KeyFound found = keyForName(name, numLock_, key);
      if (found == KeyFound::Unknown) return fail("unknown key name " + quoted(name));
      // A known key that gives nothing is passed over without a fault, so a step may end up with
      // fewer keys than names, or none.
      if (found == KeyFound::Key) step.keys.push_back(key);
    }
  } else if (action == "numlock") {
    // Takes effect for the lines after this one: steps already read hold their resolved keys. The
    // line itself makes no step.
    if (arguments == "on") {
      numLock_ = true;
    } else if (arguments == "off") {
      numLock_ = false;
    } else {
      return fail(arguments.empty() ? "numlock: missing on or off"
                                    : "numlock: " + quoted(arguments) + " is not on or off");
    }
    kind = LineKind::NumLock;
  } else if (action == "type") {
    step.kind = StepKind::Keys;
    if (typed.empty()) return fail("type: missing text");
    for (char c : typed) {
      KeyCode key;
      // The blank goes by its word because keyForName refuses it as a single character.
      const KeyFound found = c == ' ' ? keyForName("Space", numLock_, key)
                                      : keyForName(std::string_view(&c, 1), numLock_, key);
      // Unlike `key`, this refuses a character that gives nothing as well as an unknown one.
      if (found != KeyFound::Key) {
        char code[8];
        std::snprintf(code, sizeof code, "%02Xh", static_cast<unsigned char>(c));
        return fail(std::string("type: character ") + code + " is not on the keyboard");
      }
      step.keys.push_back(key);
    }
  } else if (action == "mouse") {
    step.kind = StepKind::Mouse;
    std::string_view rest = arguments;
    const char* what[3] = {"X", "Y", "buttons"};
    const int highest[3] = {32767, 32767, 7};
    int values[3] = {0, 0, 0};
    int count = 0;
    while (!rest.empty()) {
      const std::string_view word = nextWord(rest);
      rest = skipSpaces(rest);
      // Tested before the number is parsed, since `count` indexes arrays of three.
      if (count == 3) return fail("mouse: too many arguments at " + quoted(word));
      if (!parseDecimal(word, 0, highest[count], values[count]))
        return fail(std::string("mouse: bad number ") + quoted(word) + " for " + what[count] +
                    " (0 to " + std::to_string(highest[count]) + ")");
      ++count;
    }
    // The buttons may be left out and then stay 0. `count` is the index of the first value not
    // given, so "mouse 5" reports Y as missing.
    if (count < 2) return fail(std::string("mouse: missing ") + what[count]);
    step.mouseX = static_cast<int16_t>(values[0]);
    step.mouseY = static_cast<int16_t>(values[1]);
    step.mouseButtons = static_cast<uint16_t>(values[2]);
  } else if (action == "shot" || action == "text" || action == "vram") {
    step.kind = action == "shot"   ? StepKind::Shot
                : action == "text" ? StepKind::Text
                                   : StepKind::Vram;
    if (arguments.empty()) return fail(std::string(action) + ": missing file name");
    // A script may come from anyone: what it writes stays in the output folder.
    if (!isNameInside(arguments))
      return fail(std::string(action) + ": " + quoted(arguments) +
                  " is not a file in the output folder (a relative name without ..)");
    step.file = arguments;
  } else if (action == "check") {
    step.kind = StepKind::Check;
    if (arguments.empty()) return fail("check: missing the state it expects");
    // The expected state is kept as written, inner blanks included, in the field that holds a file
    // name for other steps.
    step.file = arguments;
  } else if (action == "state" || action == "end") {
    step.kind = action == "state" ? StepKind::State : StepKind::End;
    if (!arguments.empty())
      return fail(std::string(action) + ": takes no argument, found " + quoted(arguments));
    // Set only once the line has passed its checks; from then on read refuses anything but blank
    // lines and comments.
    ended_ = step.kind == StepKind::End;
  } else {
    return fail("unknown action " + quoted(action));
  }
  return true;
}

bool parseScript(std::string_view text, Script& script, ScriptError& error) {
  // Starts from an empty script. After a fault it may hold the steps before the faulty line, so
  // use it only when the result is true.
  script = Script{};
  ScriptReader reader;
  // Editors on some systems start a UTF-8 text with a byte-order mark.
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (startsWith(text, BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A last line without a line end is still read, and a line end at the very end of the text
    // adds no empty line.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    ScriptReader::LineKind kind;
    Step step;
    std::string message;
    if (!reader.read(line, kind, step, message)) {
      error = {reader.lineNumber(), std::move(message)};
      return false;
    }
    // Header lines show up in powerOn and NumLock lines in the keys of later steps, so neither is
    // stored here.
    if (kind == ScriptReader::LineKind::Step) script.steps.push_back(std::move(step));
  }
  script.powerOn = reader.powerOn();
  return true;
}

bool parseClockWord(std::string_view word, int64_t& clock) {
  // The test for an empty word must come first, as it guards the look at the first character.
  return !word.empty() && word[0] == '@' && parseClock(word.substr(1), clock);
}

}  // namespace hosts
