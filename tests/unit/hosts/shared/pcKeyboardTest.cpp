#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/pcKeyboard.h"

namespace {

using hosts::HostKey;
using hosts::KeyOutcome;
using hosts::mapKey;

enum class Kind { machine, text, host, nothing };
// Where a case holds: in both kinds of host, or only where the host keeps
// F11, F12 and Alt+Enter for its window (the desktop), or only where it keeps
// none (the page, a script).
enum class On { both, window, noWindow };

// Keys by the browser's names of their positions, which the key layer
// turns into the positions' USB usages (SDL's scancodes are the same numbers).
struct KeyCase {
  const char* name;
  const char* code;
  char32_t layoutCharacter;
  uint8_t mod;
  Kind kind;
  uint8_t character;  // machine: the character; host: unused
  uint8_t scanCode;   // machine and text: the scan or extended code
  HostKey host = HostKey::none;
  On on = On::both;
};

constexpr uint8_t NUM = hosts::MOD_NUM_LOCK;
constexpr uint8_t SHIFT = hosts::MOD_SHIFT;
constexpr uint8_t CTRL = hosts::MOD_CTRL;
constexpr uint8_t ALT = hosts::MOD_ALT;
constexpr uint8_t ALT_GR = hosts::MOD_ALT_GR;
constexpr Kind MACHINE = Kind::machine;
constexpr Kind TEXT = Kind::text;
constexpr Kind HOST = Kind::host;
constexpr Kind NOTHING = Kind::nothing;

// The key families of the enhanced keyboard as the BIOS's service 10h gives
// them and DOS hands them on (an extended key as character 0 and its code).
const KeyCase KEY_CASES[] = {
    // Typing keys: the layout's text with the key's scan code.
    {"letter a", "KeyA", U'a', 0, TEXT, 0, 0x1E},
    {"Shift+a", "KeyA", U'a', SHIFT | NUM, TEXT, 0, 0x1E},
    {"Space", "Space", U' ', 0, TEXT, 0, 0x39},
    {"digit 5 on the top row", "Digit5", U'5', 0, TEXT, 0, 0x06},
    {"a key the PC lacks", "IntlRo", 0, 0, TEXT, 0, 0},
    {"102nd key", "IntlBackslash", U'<', SHIFT, TEXT, 0, 0x56},
    // Ctrl with the typing keys: control characters, by the layout's letter.
    {"Ctrl+C", "KeyC", U'c', CTRL, MACHINE, 3, 0x2E},
    {"Ctrl+Shift+Z", "KeyZ", U'z', CTRL | SHIFT, MACHINE, 26, 0x2C},
    {"Ctrl+A on AZERTY", "KeyQ", U'a', CTRL, MACHINE, 1, 0x10},
    {"Ctrl+letter, Cyrillic layout", "KeyD", U'\u0432', CTRL, MACHINE, 4, 0x20},
    {"Ctrl+2 (NUL, then 3 as Ctrl-C)", "Digit2", U'2', CTRL, MACHINE, 0, 0x03},
    {"Ctrl+6", "Digit6", U'6', CTRL, MACHINE, 30, 0x07},
    {"Ctrl+-", "Minus", U'-', CTRL, MACHINE, 31, 0x0C},
    {"Ctrl+[", "BracketLeft", U'[', CTRL, MACHINE, 27, 0x1A},
    {"Ctrl+\\", "Backslash", U'\\', CTRL, MACHINE, 28, 0x2B},
    {"Ctrl+]", "BracketRight", U']', CTRL, MACHINE, 29, 0x1B},
    {"Ctrl+comma", "Comma", U',', CTRL, NOTHING, 0, 0},
    {"Ctrl+1", "Digit1", U'1', CTRL, NOTHING, 0, 0},
    {"Ctrl+Space", "Space", U' ', CTRL, MACHINE, ' ', 0x39},
    // Alt with the typing keys: 0 and the key's code, punctuation too.
    {"Alt+X", "KeyX", U'x', ALT, MACHINE, 0, 0x2D},
    {"Alt+D (the code of SPACE)", "KeyD", U'd', ALT, MACHINE, 0, 32},
    {"Alt+1", "Digit1", U'1', ALT, MACHINE, 0, 0x78},
    {"Alt+0", "Digit0", U'0', ALT, MACHINE, 0, 0x81},
    {"Alt+=", "Equal", U'=', ALT, MACHINE, 0, 0x83},
    {"Alt+[", "BracketLeft", U'[', ALT, MACHINE, 0, 0x1A},
    {"Alt+;", "Semicolon", U';', ALT, MACHINE, 0, 0x27},
    {"Alt+'", "Quote", U'\'', ALT, MACHINE, 0, 0x28},
    {"Alt+`", "Backquote", U'`', ALT, MACHINE, 0, 0x29},
    {"Alt+\\", "Backslash", U'\\', ALT, MACHINE, 0, 0x2B},
    {"Alt+/", "Slash", U'/', ALT, MACHINE, 0, 0x35},
    {"Alt+Space", "Space", U' ', ALT, MACHINE, ' ', 0x39},
    {"Ctrl+Alt+X (Alt counts first)", "KeyX", U'x', CTRL | ALT, MACHINE, 0, 0x2D},
    // Esc, Backspace, Tab and Enter.
    {"Esc", "Escape", U'\x1B', 0, MACHINE, 27, 0x01},
    {"Ctrl+Esc", "Escape", U'\x1B', CTRL, MACHINE, 27, 0x01},
    {"Alt+Esc", "Escape", U'\x1B', ALT, MACHINE, 0, 0x01},
    {"Backspace", "Backspace", U'\b', 0, MACHINE, 8, 0x0E},
    {"Ctrl+Backspace", "Backspace", U'\b', CTRL, MACHINE, 127, 0x0E},
    {"Alt+Backspace", "Backspace", U'\b', ALT, MACHINE, 0, 0x0E},
    {"Tab", "Tab", U'\t', 0, MACHINE, 9, 0x0F},
    {"Shift+Tab", "Tab", U'\t', SHIFT, MACHINE, 0, 0x0F},
    {"Ctrl+Tab", "Tab", U'\t', CTRL, MACHINE, 0, 0x94},
    {"Alt+Tab", "Tab", U'\t', ALT, MACHINE, 0, 0xA5},
    {"Enter", "Enter", U'\r', 0, MACHINE, 13, 0x1C},
    {"Ctrl+Enter", "Enter", U'\r', CTRL, MACHINE, 10, 0x1C},
    {"Alt+Enter in the window", "Enter", U'\r', ALT, HOST, 0, 0, HostKey::fullscreen, On::window},
    {"Alt+Enter in the page", "Enter", U'\r', ALT, MACHINE, 0, 0x1C, HostKey::none, On::noWindow},
    // Function keys: Alt before Ctrl before Shift.
    {"F1", "F1", 0, 0, MACHINE, 0, 0x3B},
    {"F10", "F10", 0, NUM, MACHINE, 0, 0x44},
    {"Shift+F1", "F1", 0, SHIFT, MACHINE, 0, 0x54},
    {"Ctrl+F5", "F5", 0, CTRL, MACHINE, 0, 0x62},
    {"Alt+F10", "F10", 0, ALT, MACHINE, 0, 0x71},
    {"Ctrl+Alt+F1", "F1", 0, ALT | CTRL, MACHINE, 0, 0x68},
    {"F11 in the page", "F11", 0, 0, MACHINE, 0, 0x85, HostKey::none, On::noWindow},
    {"F12 in the page", "F12", 0, 0, MACHINE, 0, 0x86, HostKey::none, On::noWindow},
    {"Shift+F11", "F11", 0, SHIFT, MACHINE, 0, 0x87, HostKey::none, On::noWindow},
    {"Shift+F12", "F12", 0, SHIFT, MACHINE, 0, 0x88, HostKey::none, On::noWindow},
    {"Ctrl+F11", "F11", 0, CTRL, MACHINE, 0, 0x89, HostKey::none, On::noWindow},
    {"Ctrl+F12", "F12", 0, CTRL, MACHINE, 0, 0x8A, HostKey::none, On::noWindow},
    {"Alt+F11", "F11", 0, ALT, MACHINE, 0, 0x8B, HostKey::none, On::noWindow},
    {"Alt+F12", "F12", 0, ALT, MACHINE, 0, 0x8C, HostKey::none, On::noWindow},
    {"F11 in the window", "F11", 0, 0, HOST, 0, 0, HostKey::fullscreen, On::window},
    {"Ctrl+F12 in the window", "F12", 0, CTRL, HOST, 0, 0, HostKey::screenshot, On::window},
    // The grey cursor block: Shift and NumLock change nothing.
    {"Up", "ArrowUp", 0, NUM, MACHINE, 0, 0x48},
    {"Home", "Home", 0, 0, MACHINE, 0, 0x47},
    {"Shift+PgDn", "PageDown", 0, SHIFT, MACHINE, 0, 0x51},
    {"Ins", "Insert", 0, 0, MACHINE, 0, 0x52},
    {"Del", "Delete", U'\x7F', 0, MACHINE, 0, 0x53},
    {"Ctrl+Left", "ArrowLeft", 0, CTRL, MACHINE, 0, 0x73},
    {"Ctrl+Right", "ArrowRight", 0, CTRL, MACHINE, 0, 0x74},
    {"Ctrl+End", "End", 0, CTRL, MACHINE, 0, 0x75},
    {"Ctrl+PgDn", "PageDown", 0, CTRL, MACHINE, 0, 0x76},
    {"Ctrl+Home", "Home", 0, CTRL, MACHINE, 0, 0x77},
    {"Ctrl+PgUp", "PageUp", 0, CTRL, MACHINE, 0, 0x84},
    {"Ctrl+Up", "ArrowUp", 0, CTRL, MACHINE, 0, 0x8D},
    {"Ctrl+Down", "ArrowDown", 0, CTRL, MACHINE, 0, 0x91},
    {"Ctrl+Ins", "Insert", 0, CTRL, MACHINE, 0, 0x92},
    {"Ctrl+Del", "Delete", 0, CTRL, MACHINE, 0, 0x93},
    {"Alt+Home", "Home", 0, ALT, MACHINE, 0, 0x97},
    {"Alt+Up", "ArrowUp", 0, ALT, MACHINE, 0, 0x98},
    {"Alt+PgUp", "PageUp", 0, ALT, MACHINE, 0, 0x99},
    {"Alt+Left", "ArrowLeft", 0, ALT, MACHINE, 0, 0x9B},
    {"Alt+Right", "ArrowRight", 0, ALT, MACHINE, 0, 0x9D},
    {"Alt+End", "End", 0, ALT, MACHINE, 0, 0x9F},
    {"Alt+Down", "ArrowDown", 0, ALT, MACHINE, 0, 0xA0},
    {"Alt+PgDn", "PageDown", 0, ALT, MACHINE, 0, 0xA1},
    {"Alt+Ins", "Insert", 0, ALT, MACHINE, 0, 0xA2},
    {"Alt+Del", "Delete", 0, ALT, MACHINE, 0, 0xA3},
    // The keypad: digits with NumLock on, Shift turning it round; the cursor
    // codes with it off; Ctrl's own codes whatever NumLock says.
    {"keypad 1, NumLock on", "Numpad1", 0, NUM, MACHINE, '1', 0x4F},
    {"keypad 1, NumLock off", "Numpad1", 0, 0, MACHINE, 0, 0x4F},
    {"keypad 8, NumLock off", "Numpad8", 0, 0, MACHINE, 0, 0x48},
    {"keypad 5, NumLock on", "Numpad5", 0, NUM, MACHINE, '5', 0x4C},
    {"keypad 5, NumLock off", "Numpad5", 0, 0, MACHINE, 0, 0x4C},
    {"Shift+keypad 8, NumLock off", "Numpad8", 0, SHIFT, MACHINE, '8', 0x48},
    {"Shift+keypad 8, NumLock on", "Numpad8", 0, SHIFT | NUM, MACHINE, 0, 0x48},
    {"keypad point, NumLock off", "NumpadDecimal", 0, 0, MACHINE, 0, 0x53},
    {"keypad point, NumLock on", "NumpadDecimal", 0, NUM, MACHINE, '.', 0x53},
    {"Ctrl+keypad 7", "Numpad7", 0, CTRL, MACHINE, 0, 0x77},
    {"Ctrl+keypad 7, NumLock on", "Numpad7", 0, CTRL | NUM, MACHINE, 0, 0x77},
    {"Ctrl+keypad 8", "Numpad8", 0, CTRL, MACHINE, 0, 0x8D},
    {"Ctrl+keypad 9", "Numpad9", 0, CTRL | NUM, MACHINE, 0, 0x84},
    {"Ctrl+keypad 4", "Numpad4", 0, CTRL, MACHINE, 0, 0x73},
    {"Ctrl+keypad 5", "Numpad5", 0, CTRL, MACHINE, 0, 0x8F},
    {"Ctrl+keypad 6", "Numpad6", 0, CTRL, MACHINE, 0, 0x74},
    {"Ctrl+keypad 1", "Numpad1", 0, CTRL, MACHINE, 0, 0x75},
    {"Ctrl+keypad 2", "Numpad2", 0, CTRL, MACHINE, 0, 0x91},
    {"Ctrl+keypad 3", "Numpad3", 0, CTRL, MACHINE, 0, 0x76},
    {"Ctrl+keypad 0", "Numpad0", 0, CTRL, MACHINE, 0, 0x92},
    {"Ctrl+keypad point", "NumpadDecimal", 0, CTRL, MACHINE, 0, 0x93},
    {"Alt+keypad point", "NumpadDecimal", 0, ALT, NOTHING, 0, 0},
    // The keypad's operators and Enter.
    {"keypad +", "NumpadAdd", 0, 0, MACHINE, '+', 0x4E},
    {"keypad -", "NumpadSubtract", 0, NUM, MACHINE, '-', 0x4A},
    {"keypad *", "NumpadMultiply", 0, SHIFT, MACHINE, '*', 0x37},
    {"keypad /", "NumpadDivide", 0, 0, MACHINE, '/', 0x35},
    {"Ctrl+keypad -", "NumpadSubtract", 0, CTRL, MACHINE, 0, 0x8E},
    {"Ctrl+keypad +", "NumpadAdd", 0, CTRL, MACHINE, 0, 0x90},
    {"Ctrl+keypad *", "NumpadMultiply", 0, CTRL, MACHINE, 0, 0x96},
    {"Ctrl+keypad /", "NumpadDivide", 0, CTRL, MACHINE, 0, 0x95},
    {"Alt+keypad -", "NumpadSubtract", 0, ALT, MACHINE, 0, 0x4A},
    {"Alt+keypad +", "NumpadAdd", 0, ALT, MACHINE, 0, 0x4E},
    {"Alt+keypad *", "NumpadMultiply", 0, ALT, MACHINE, 0, 0x37},
    {"Alt+keypad /", "NumpadDivide", 0, ALT, MACHINE, 0, 0xA4},
    {"keypad Enter", "NumpadEnter", 0, NUM, MACHINE, 13, 0x1C},
    {"Ctrl+keypad Enter", "NumpadEnter", 0, CTRL, MACHINE, 10, 0x1C},
    {"Alt+keypad Enter", "NumpadEnter", 0, ALT, MACHINE, 0, 0xA6},
    // PrintScreen, ScrollLock and Pause.
    {"PrintScreen", "PrintScreen", 0, 0, HOST, 0, 0, HostKey::printScreen},
    {"Shift+PrintScreen", "PrintScreen", 0, SHIFT, HOST, 0, 0, HostKey::printScreen},
    {"Ctrl+PrintScreen", "PrintScreen", 0, CTRL, MACHINE, 0, 0x72},
    {"Alt+PrintScreen (SysReq)", "PrintScreen", 0, ALT, NOTHING, 0, 0},
    {"ScrollLock", "ScrollLock", 0, 0, HOST, 0, 0, HostKey::mute},
    {"Ctrl+Pause", "Pause", 0, CTRL, HOST, 0, 0, HostKey::mute},
    // Modifiers alone.
    {"Shift alone", "ShiftLeft", 0, SHIFT, NOTHING, 0, 0},
    {"Alt alone", "AltLeft", 0, ALT, NOTHING, 0, 0},
    // A third-level shift types the layout's character, whatever it reports besides.
    {"AltGr+Q (German @)", "KeyQ", U'q', ALT_GR | CTRL | ALT, TEXT, 0, 0x10},
    {"AltGr+7 (German {)", "Digit7", U'7', ALT_GR | ALT, TEXT, 0, 0x08},
    {"AltGr+F1 is still Alt+F1", "F1", 0, ALT_GR | ALT, MACHINE, 0, 0x68},
};

TEST(KeyMap, EveryKeyFamilyAsTheEnhancedKeyboardGivesIt) {
  for (const KeyCase& c : KEY_CASES) {
    for (const bool windowKeys : {true, false}) {
      if ((c.on == On::window && !windowKeys) || (c.on == On::noWindow && windowKeys)) continue;
      SCOPED_TRACE(std::string(c.name) + (windowKeys ? " (window)" : " (page)"));
      const KeyOutcome outcome =
          mapKey(hosts::usageOfCodeName(c.code), c.layoutCharacter, c.mod, windowKeys);
      EXPECT_EQ(outcome.altDigit, -1);
      switch (c.kind) {
        case Kind::machine:
          EXPECT_TRUE(outcome.toMachine);
          EXPECT_FALSE(outcome.takesText);
          EXPECT_EQ(outcome.character, c.character);
          EXPECT_EQ(outcome.scanCode, c.scanCode);
          EXPECT_EQ(outcome.host, HostKey::none);
          break;
        case Kind::text:
          EXPECT_FALSE(outcome.toMachine);
          EXPECT_TRUE(outcome.takesText);
          EXPECT_EQ(outcome.scanCode, c.scanCode);
          EXPECT_EQ(outcome.host, HostKey::none);
          break;
        case Kind::host:
          EXPECT_FALSE(outcome.toMachine);
          EXPECT_FALSE(outcome.takesText);
          EXPECT_EQ(outcome.host, c.host);
          break;
        case Kind::nothing:
          EXPECT_FALSE(outcome.toMachine);
          EXPECT_FALSE(outcome.takesText);
          EXPECT_EQ(outcome.host, HostKey::none);
          break;
      }
    }
  }
}

// Alt held, keypad digits, Alt let go: the character of that decimal code.
TEST(KeyMap, AltWithKeypadDigitsEntersACharacterByItsCode) {
  struct EntryCase {
    const char* name;
    std::vector<const char*> keys;  // pressed with Alt held (keypad keys with NumLock as given)
    uint8_t mod;
    int entered;  // the character on Alt's release, -1 for none
  };
  const EntryCase cases[] = {
      {"6, 5 gives A", {"Numpad6", "Numpad5"}, ALT, 'A'},
      {"NumLock on", {"Numpad6", "Numpad5"}, ALT | NUM, 'A'},
      {"Ctrl and Shift too", {"Numpad1", "Numpad3", "Numpad0"}, ALT | CTRL | SHIFT, 130},
      {"modulo 256", {"Numpad3", "Numpad2", "Numpad1"}, ALT, 321 - 256},
      {"leading zeros", {"Numpad0", "Numpad0", "Numpad7"}, ALT, 7},
      {"code 0 enters nothing", {"Numpad0"}, ALT, -1},
      {"256 is 0", {"Numpad2", "Numpad5", "Numpad6"}, ALT, -1},
      {"another key starts afresh", {"Numpad6", "KeyX", "Numpad6", "Numpad6"}, ALT, 'B'},
      {"Shift between digits does not", {"Numpad6", "ShiftLeft", "Numpad6"}, ALT, 'B'},
      {"the top row is no keypad", {"Digit6", "Digit5"}, ALT, -1},
      {"nothing typed", {}, ALT, -1},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    hosts::AltEntry entry;
    for (const char* code : c.keys) {
      const uint16_t usage = hosts::usageOfCodeName(code);
      const KeyOutcome outcome = mapKey(usage, 0, c.mod, true);
      EXPECT_FALSE(outcome.takesText);
      if (outcome.altDigit >= 0) {
        EXPECT_FALSE(outcome.toMachine);
      }
      entry.press(outcome, usage);
    }
    const KeyOutcome entered = entry.altReleased();
    EXPECT_EQ(entered.toMachine, c.entered >= 0);
    if (c.entered >= 0) {
      EXPECT_EQ(entered.character, c.entered);
      EXPECT_EQ(entered.scanCode, 0);
    }
    EXPECT_FALSE(entry.altReleased().toMachine);  // the code went with the release
  }
  hosts::AltEntry lost;
  const uint16_t nine = hosts::usageOfCodeName("Numpad9");
  lost.press(mapKey(nine, 0, ALT, true), nine);
  lost.forget();
  EXPECT_FALSE(lost.altReleased().toMachine);
}

// With Ctrl or Alt held no key waits for text, so the desktop's text for such
// a combination never reaches the program.
TEST(KeyMap, NoTextWhileCtrlOrAltIsHeld) {
  for (uint16_t usage = hosts::USAGE_A; usage < hosts::USAGE_NUM_LOCK; ++usage) {
    const char32_t character = static_cast<unsigned char>(hosts::usCharacter(usage, false));
    for (uint8_t mod : {CTRL, ALT, static_cast<uint8_t>(CTRL | SHIFT)}) {
      SCOPED_TRACE("usage " + std::to_string(usage) + " mod " + std::to_string(mod));
      EXPECT_FALSE(mapKey(usage, character, mod, true).takesText);
    }
  }
}

// Every key of the PC keyboard has its scan code by position, and the
// browser's names reach the same positions.
TEST(KeyMap, BrowserCodeNamesAndScanCodes) {
  struct NameCase {
    const char* code;
    uint16_t usage;
    uint8_t scanCode;
  };
  const NameCase cases[] = {
      {"KeyA", 0x04, 0x1E},
      {"KeyQ", 0x14, 0x10},
      {"Digit0", 0x27, 0x0B},
      {"Backslash", 0x31, 0x2B},
      {"IntlBackslash", 0x64, 0x56},
      {"Numpad7", 0x5F, 0x47},
      {"NumpadEnter", 0x58, 0x1C},
      {"ArrowDown", 0x51, 0x50},
      {"F10", 0x43, 0x44},
      {"F12", 0x45, 0x58},
      {"PrintScreen", 0x46, 0x37},
      {"ControlRight", 0xE4, 0},
      {"Fn", 0, 0},
      // What the web page's keys and its strip of on-screen keys send.
      {"Space", 0x2C, 0x39},
      {"Escape", 0x29, 0x01},
      {"Enter", 0x28, 0x1C},
      {"Backspace", 0x2A, 0x0E},
      {"Tab", 0x2B, 0x0F},
      {"F1", 0x3A, 0x3B},
      {"F5", 0x3E, 0x3F},
      {"ArrowLeft", 0x50, 0x4B},
      {"ArrowUp", 0x52, 0x48},
      {"ArrowRight", 0x4F, 0x4D},
      {"KeyC", 0x06, 0x2E},
      {"KeyE", 0x08, 0x12},
      {"KeyV", 0x19, 0x2F},
      {"Quote", 0x34, 0x28},
      {"NumpadDecimal", 0x63, 0x53},
      {"Home", 0x4A, 0x47},
      {"keya", 0, 0},
      {"", 0, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(hosts::usageOfCodeName(c.code), c.usage);
    EXPECT_EQ(hosts::pcScanCode(c.usage), c.scanCode);
  }
}

TEST(KeyMap, TypedTextBecomesCodePage437) {
  struct TextCase {
    const char* utf8;
    std::string expected;
  };
  const TextCase cases[] = {
      {"a", "a"},
      {"A!~", "A!~"},
      {"\xC3\xA9", "\x82"},                      // é
      {"\xC3\xBC\xC3\x9F", "\x81\xE1"},          // ü ß
      {"\xE2\x82\xAC", ""},                      // € is not on the PC
      {"\x01\x7F", ""},                          // control characters
      {"\xC3", ""},                              // cut short
      {"x\xE2\x82", "x"},                        // cut short after a character
      {"\xF0\x9F\x98\x80z", "z"},                // outside the plane, then a letter
      {"\xCF\x80", "\xE3"},                      // pi
      {"\xC2\xA7\xC2\xB6", "\x15\x14"},          // § ¶, the low codes' glyphs
      {"\xE2\x98\xBA\xE2\x99\xAA", "\x01\x0D"},  // ☺ ♪
      {"\xE2\x8C\x82\xC2\xA0", "\x7F\xFF"},      // ⌂ and no-break space
      {"\xC2\x85", ""},                          // a control character above 7Fh
      {"\x80\xF8z", "z"},                        // bytes that start no character
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    uint8_t out[16];
    const int count = hosts::textToCodePage437(c.utf8, out, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), count), c.expected);
  }
  uint8_t small[2];
  EXPECT_EQ(hosts::textToCodePage437("abcd", small, 2), 2);
}

}  // namespace
