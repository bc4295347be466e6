/*
 * Parses a script into steps, one line at a time: a time, an action and its arguments. Times are
 * checked and added up in microseconds and turned into machine clocks when the step is made. Key
 * names go through keyForName, which gives the character and scan code a keyboard would deliver.
 * NumLock is followed during parsing and never becomes a step, so it affects the lines below it in
 * the text. The first bad line ends the parse with its number and a message.
 */
#include "hosts/headless/script.h"

#include <cstdio>

#include "pc/host.h"

namespace headless {

namespace {

// The main block of a US keyboard: scan code, character plain and shifted.
struct MainKey {
  // Shared by both characters of the key: '1' and '!' both give 0x02, and the character tells them
  // apart.
  uint8_t scanCode;
  char plain;
  char shifted;
};
// Each character stands here once, so the order of the search doesn't matter. All of a to z must
// stay, because keyForName uses the entry of a modified letter without a null test.
constexpr MainKey MAIN_KEYS[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Keys named by a word (compared without regard to case).
struct NamedKey {
  // Must be in lower case, since keyForName lowers only the name it is given.
  const char* name;
  KeyCode key;
};
// Character 0 marks a key known by its scan code alone. "shift-tab" has to be found here, before
// the modifier prefixes, where "tab" after "shift-" would be refused.
constexpr NamedKey NAMED_KEYS[] = {
    {"enter", {13, 0x1C}},    {"esc", {27, 0x01}},  {"space", {32, 0x39}},
    {"backspace", {8, 0x0E}}, {"tab", {9, 0x0F}},   {"shift-tab", {0, 0x0F}},
    {"up", {0, 0x48}},        {"down", {0, 0x50}},  {"left", {0, 0x4B}},
    {"right", {0, 0x4D}},     {"home", {0, 0x47}},  {"end", {0, 0x4F}},
    {"pgup", {0, 0x49}},      {"pgdn", {0, 0x51}},  {"ins", {0, 0x52}},
    {"del", {0, 0x53}},       {"kp+", {'+', 0x4E}}, {"kp-", {'-', 0x4A}},
    {"kp*", {'*', 0x37}},     {"kp/", {'/', 0x35}}, {"kpenter", {13, 0x1C}},
};

// Keypad digits 0-9 and the point, with NumLock on: the character; off: 0 and the scan code.
constexpr uint8_t KEYPAD_SCAN_CODES[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                           0x4D, 0x47, 0x48, 0x49, 0x53};
// The entry for digit 5 in the table above, singled out because it gives no key while NumLock is
// off.
constexpr uint8_t KEYPAD_FIVE = 0x4C;

// First scan code of F1..F10 plain, with Shift, Ctrl and Alt.
constexpr uint8_t F1_PLAIN = 0x3B;
// Each base starts a run of ten codes, F1 to F10: Shift has 0x54 to 0x5D, Ctrl goes on at 0x5E and
// Alt at 0x68.
constexpr uint8_t F1_SHIFT = 0x54;
constexpr uint8_t F1_CTRL = 0x5E;
constexpr uint8_t F1_ALT = 0x68;

// Also keeps clockOfMicroseconds within 64 bits: 10^12 times a clock rate of about 1.2 million is
// near 1.2 * 10^18, under the limit of 9.2 * 10^18.
constexpr int64_t MAX_MICROSECONDS = 1000000000LL * 1000;  // a million virtual seconds

const MainKey* mainKeyOf(char c) {
  for (const MainKey& k : MAIN_KEYS) {
    if (k.plain == c || k.shifted == c) return &k;
  }
  return nullptr;
}

// Changes A to Z alone, whatever the locale; other bytes pass through as they are.
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "f1".."f10" → 0..9, otherwise -1.
int functionKeyNumber(std::string_view name) {
  // The one name of three characters, so it is tested by itself; "f0", "f01" and "f11" all end at
  // -1.
  if (name == "f10") return 9;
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
  // The blank after the word stays in `text`. parseScript depends on that for `type`, which drops
  // exactly one blank; other callers skip blanks themselves.
  size_t n = 0;
  while (n < text.size() && !isSpace(text[n])) ++n;
  std::string_view word = text.substr(0, n);
  text = text.substr(n);
  return word;
}

// Milliseconds with up to three decimals, into microseconds; false if malformed or too large.
bool parseMilliseconds(std::string_view text, int64_t& microseconds) {
  if (text.empty()) return false;
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != '.'; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    whole = whole * 10 + (text[i] - '0');
    // Tested after each digit, so a long row of digits is refused before `whole` could overflow.
    if (whole * 1000 > MAX_MICROSECONDS) return false;
  }
  // A digit is needed before the point: ".5" is malformed.
  if (i == 0) return false;
  int64_t fraction = 0;
  if (i < text.size()) {
    std::string_view digits = text.substr(i + 1);
    // "12." and "1.2345" are refused; a finer time is not rounded silently.
    if (digits.empty() || digits.size() > 3) return false;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      fraction = fraction * 10 + (c - '0');
    }
    // Fills up to three places: "12.5" has fraction 5, which becomes 500 and gives 12500
    // microseconds, while "12.05" gives 12050.
    for (size_t k = digits.size(); k < 3; ++k) fraction *= 10;
  }
  microseconds = whole * 1000 + fraction;
  // The test in the loop saw whole milliseconds only; this one catches a fraction that goes past
  // the limit, as in "1000000000.001".
  return microseconds <= MAX_MICROSECONDS;
}

bool parseInteger(std::string_view text, int lowest, int highest, int& value) {
  // Six digits at most keep v under a million, so it can't overflow. Signs are refused as
  // non-digits, and `value` is left alone on failure.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lowest || v > highest) return false;
  value = v;
  return true;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// 1500 gives "1.500"; the remainder is padded to three digits, so 1005 gives "1.005".
std::string microsecondsText(int64_t microseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(microseconds / 1000),
                static_cast<long long>(microseconds % 1000));
  return text;
}

}  // namespace

// Returns 1 with `key` set, 0 for a known key that delivers nothing, and -1 for an unknown name. A
// single character keeps its case, so "a" and "A" differ, while longer names are compared in lower
// case.
int keyForName(std::string_view name, bool numLock, KeyCode& key) {
  if (name.size() == 1) {
    const MainKey* k = mainKeyOf(name[0]);
    // The space bar must be asked for by name, as a blank separates names in a `key` line.
    if (k == nullptr || name[0] == ' ') return -1;
    key = {static_cast<uint8_t>(name[0]), k->scanCode};
    return 1;
  }
  const std::string lower = lowerCase(name);
  for (const NamedKey& n : NAMED_KEYS) {
    if (lower == n.name) {
      key = n.key;
      return 1;
    }
  }
  if (startsWith(lower, "kp") && lower.size() == 3) {
    const char c = lower[2];
    if ((c < '0' || c > '9') && c != '.') return -1;
    // "kp7" takes entry 7, 0x47. With NumLock on that is '7' with 0x47; with it off it is 0 with
    // 0x47, the same key as "home".
    const uint8_t scanCode = KEYPAD_SCAN_CODES[c == '.' ? 10 : c - '0'];
    if (numLock) {
      key = {static_cast<uint8_t>(c), scanCode};
      return 1;
    }
    // With NumLock off the keypad 5 has no cursor meaning and the BIOS stores nothing.
    if (scanCode == KEYPAD_FIVE) return 0;
    key = {0, scanCode};
    return 1;
  }
  const int f = functionKeyNumber(lower);
  if (f >= 0) {
    key = {0, static_cast<uint8_t>(F1_PLAIN + f)};
    return 1;
  }
  struct Modifier {
    const char* prefix;
    uint8_t functionBase;
  };
  constexpr Modifier MODIFIERS[] = {{"shift-", F1_SHIFT}, {"ctrl-", F1_CTRL}, {"alt-", F1_ALT}};
  for (const Modifier& m : MODIFIERS) {
    if (!startsWith(lower, m.prefix)) continue;
    // A view into `lower`, which outlives the loop.
    const std::string_view rest = std::string_view(lower).substr(std::string_view(m.prefix).size());
    const int fn = functionKeyNumber(rest);
    if (fn >= 0) {
      key = {0, static_cast<uint8_t>(m.functionBase + fn)};
      return 1;
    }
    // Letters are the only main keys that take a prefix: "shift-1" is refused, and '!' is written
    // as itself.
    if (rest.size() != 1 || rest[0] < 'a' || rest[0] > 'z') return -1;
    const uint8_t scanCode = mainKeyOf(rest[0])->scanCode;
    const char letter = rest[0];
    // For "c", scan code 0x2E, Shift gives 'C', Ctrl gives 3 and Alt gives character 0. The
    // function key base doubles as the mark of which modifier matched.
    if (m.functionBase == F1_SHIFT) key = {static_cast<uint8_t>(letter - 'a' + 'A'), scanCode};
    if (m.functionBase == F1_CTRL) key = {static_cast<uint8_t>(letter - 'a' + 1), scanCode};
    if (m.functionBase == F1_ALT) key = {0, scanCode};
    return 1;
  }
  return -1;
}

// To the nearest clock period (0.84 microseconds), so a script time prints back as written.
int64_t clockOfMicroseconds(int64_t microseconds) {
  // Adding half the divisor rounds to the nearest. The error is at most half a period, about 0.42
  // microseconds, which millisecondsText rounds away on the way back.
  return (microseconds * pc::CLOCK_HZ + 500000) / 1000000;
}

std::string millisecondsText(int64_t clock) {
  return microsecondsText((clock * 1000000 + pc::CLOCK_HZ / 2) / pc::CLOCK_HZ);
}

// Steps from an earlier parse are dropped first. After a failure `script` still holds the steps
// read before the bad line, so a caller must not play it then.
bool parseScript(std::string_view text, Script& script, ScriptError& error) {
  script.steps.clear();
  bool numLock = true;  // on at power-on
  bool ended = false;
  int64_t lastMicroseconds = 0;
  int lineNumber = 0;
  // Takes lineNumber by reference, so it reports the line being read; it returns false so that a
  // caller can leave in one statement.
  auto fail = [&](std::string message) {
    error = {lineNumber, std::move(message)};
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline leaves `text` empty, which ends the loop.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = skipSpaces(line);
    if (line.empty() || line[0] == '#') continue;
    if (ended) return fail("nothing may follow 'end'");

    const std::string_view timeWord = nextWord(line);
    // The line is not empty and starts with a non-blank, so the word has at least one character to
    // look at.
    const bool relative = timeWord[0] == '+';
    int64_t microseconds = 0;
    if (!parseMilliseconds(relative ? timeWord.substr(1) : timeWord, microseconds))
      return fail("bad time " + quoted(timeWord) + " (milliseconds, or +milliseconds)");
    if (relative) {
      microseconds += lastMicroseconds;
      // Each part was within the limit, but the sum may not be. After a line at 100, "+50" means
      // 150 ms.
      if (microseconds > MAX_MICROSECONDS) return fail("time " + quoted(timeWord) + " too late");
    } else if (microseconds < lastMicroseconds) {
      return fail("time goes backwards: " + quoted(timeWord) + " after " +
                  microsecondsText(lastMicroseconds) + " ms");
    }
    // Kept in microseconds, not clocks, so rounding doesn't add up over a chain of relative times.
    // `numlock` lines move it too.
    lastMicroseconds = microseconds;

    line = skipSpaces(line);
    const std::string_view action = nextWord(line);
    if (action.empty()) return fail("missing action after the time");
    // `type` takes everything after the one blank that follows it, blanks included.
    const std::string_view typed = line.empty() ? line : line.substr(1);
    const std::string_view arguments = trimEnd(skipSpaces(line));

    Step step;
    step.line = lineNumber;
    step.clock = clockOfMicroseconds(microseconds);
    if (action == "key") {
      step.kind = StepKind::Keys;
      std::string_view names = arguments;
      if (names.empty()) return fail("key: missing key name");
      while (!names.empty()) {
        const std::string_view name = nextWord(names);
        names = skipSpaces(names);
        KeyCode key;
        const int found = keyForName(name, numLock, key);
        if (found < 0) return fail("unknown key name " + quoted(name));
        // A keypad 5 with NumLock off adds nothing, so a step can end up with fewer keys than
        // names, or with none.
        if (found > 0) step.keys.push_back(key);
      }
    } else if (action == "numlock") {
      if (arguments == "on") {
        numLock = true;
      } else if (arguments == "off") {
        numLock = false;
      } else {
        return fail(arguments.empty() ? "numlock: missing on or off"
                                      : "numlock: " + quoted(arguments) + " is not on or off");
      }
      // Skips the push at the end of the loop, as there is nothing to play.
      continue;
    } else if (action == "type") {
      step.kind = StepKind::Keys;
      if (typed.empty()) return fail("type: missing text");
      for (char c : typed) {
        KeyCode key;
        // The blank goes by its name because keyForName refuses it as a single character.
        const int found = c == ' ' ? keyForName("Space", numLock, key)
                                   : keyForName(std::string_view(&c, 1), numLock, key);
        if (found <= 0) {
          char code[8];
          // In hex because the byte may not be printable: a tab is reported as 09h.
          std::snprintf(code, sizeof code, "%02Xh", static_cast<unsigned char>(c));
          return fail(std::string("type: character ") + code + " is not on the keyboard");
        }
        step.keys.push_back(key);
      }
    } else if (action == "mouse") {
      step.kind = StepKind::Mouse;
      std::string_view rest = arguments;
      const char* what[3] = {"X", "Y", "buttons"};
      // The coordinates must fit int16_t, which makes the casts below lossless.
      const int highest[3] = {32767, 32767, 7};
      int values[3] = {0, 0, 0};
      int count = 0;
      while (!rest.empty()) {
        const std::string_view word = nextWord(rest);
        rest = skipSpaces(rest);
        // Has to come before `highest` and `values` are indexed with count.
        if (count == 3) return fail("mouse: too many arguments at " + quoted(word));
        if (!parseInteger(word, 0, highest[count], values[count]))
          return fail(std::string("mouse: bad number ") + quoted(word) + " for " + what[count] +
                      " (0 to " + std::to_string(highest[count]) + ")");
        ++count;
      }
      // The buttons may be left out and stay 0, so "mouse 320 100" is complete. With one number
      // given, count is 1 and the message names Y.
      if (count < 2) return fail(std::string("mouse: missing ") + what[count]);
      step.mouseX = static_cast<int16_t>(values[0]);
      step.mouseY = static_cast<int16_t>(values[1]);
      step.mouseButtons = static_cast<uint16_t>(values[2]);
    } else if (action == "shot" || action == "text" || action == "vram") {
      step.kind = action == "shot"   ? StepKind::Shot
                  : action == "text" ? StepKind::Text
                                     : StepKind::Vram;
      if (arguments.empty()) return fail(std::string(action) + ": missing file name");
      // The whole rest of the line, so a file name may contain blanks, though not at its ends.
      step.file = arguments;
    } else if (action == "state" || action == "end") {
      step.kind = action == "state" ? StepKind::State : StepKind::End;
      if (!arguments.empty())
        return fail(std::string(action) + ": takes no argument, found " + quoted(arguments));
      // Blank lines and comments may still follow, as they are skipped before this is tested.
      ended = step.kind == StepKind::End;
    } else {
      return fail("unknown action " + quoted(action));
    }
    // Reached once the line has passed all its checks, and times never go back, so the steps are
    // in time order.
    script.steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace headless
