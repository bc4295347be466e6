#include <gtest/gtest.h>

#include <string>

#include "hosts/shared/pcKeyboard.h"

namespace {

using hosts::HostKey;
using hosts::KeyOutcome;
using hosts::mapKey;

enum class Kind { machine, text, host, nothing };

// Keys by the browser's names of their positions, which the key layer
// turns into the positions' USB usages (SDL's scancodes are the same numbers).
struct KeyCase {
  const char* name;
  const char* code;
  char32_t layoutCharacter;
  uint8_t mod;
  Kind kind;
  uint8_t character;  // machine: the character; host: unused
  uint8_t scanCode;   // machine and text: the scan code
  HostKey host;
};

constexpr uint8_t NUM = hosts::MOD_NUM_LOCK;
using hosts::MOD_ALT;
using hosts::MOD_ALT_GR;
using hosts::MOD_CTRL;
using hosts::MOD_SHIFT;

const KeyCase KEY_CASES[] = {
    {"Enter", "Enter", U'\r', 0, Kind::machine, 13, 0x1C, HostKey::none},
    {"keypad Enter", "NumpadEnter", 0, NUM, Kind::machine, 13, 0x1C, HostKey::none},
    {"Ctrl+Enter", "Enter", U'\r', MOD_CTRL, Kind::machine, 10, 0x1C, HostKey::none},
    {"Esc", "Escape", U'\x1B', 0, Kind::machine, 27, 0x01, HostKey::none},
    {"Backspace", "Backspace", U'\b', 0, Kind::machine, 8, 0x0E, HostKey::none},
    {"Tab", "Tab", U'\t', 0, Kind::machine, 9, 0x0F, HostKey::none},
    {"Shift+Tab", "Tab", U'\t', MOD_SHIFT, Kind::machine, 0, 0x0F, HostKey::none},
    {"Ctrl+C", "KeyC", U'c', MOD_CTRL, Kind::machine, 3, 0x2E, HostKey::none},
    {"Ctrl+A", "KeyA", U'a', MOD_CTRL, Kind::machine, 1, 0x1E, HostKey::none},
    {"Ctrl+Z", "KeyZ", U'z', MOD_CTRL | MOD_SHIFT, Kind::machine, 26, 0x2C, HostKey::none},
    // A French layout puts A where the US one has Q: the letter follows the
    // layout, the scan code the key.
    {"Ctrl+A on AZERTY", "KeyQ", U'a', MOD_CTRL, Kind::machine, 1, 0x10, HostKey::none},
    {"Ctrl+2 (NUL)", "Digit2", U'2', MOD_CTRL, Kind::machine, 0, 0x03, HostKey::none},
    {"Ctrl+[", "BracketLeft", U'[', MOD_CTRL, Kind::machine, 27, 0x1A, HostKey::none},
    {"Ctrl+comma", "Comma", U',', MOD_CTRL, Kind::nothing, 0, 0, HostKey::none},
    {"F1", "F1", 0, 0, Kind::machine, 0, 59, HostKey::none},
    {"F10", "F10", 0, NUM, Kind::machine, 0, 68, HostKey::none},
    {"Shift+F1", "F1", 0, MOD_SHIFT, Kind::machine, 0, 84, HostKey::none},
    {"Ctrl+F5", "F5", 0, MOD_CTRL, Kind::machine, 0, 98, HostKey::none},
    {"Alt+F10", "F10", 0, MOD_ALT, Kind::machine, 0, 113, HostKey::none},
    {"Ctrl+Alt+F1 (Alt wins)", "F1", 0, MOD_ALT | MOD_CTRL, Kind::machine, 0, 104, HostKey::none},
    {"Up", "ArrowUp", 0, NUM, Kind::machine, 0, 72, HostKey::none},
    {"Home", "Home", 0, 0, Kind::machine, 0, 71, HostKey::none},
    {"Shift+PgDn", "PageDown", 0, MOD_SHIFT, Kind::machine, 0, 81, HostKey::none},
    {"Ins", "Insert", 0, 0, Kind::machine, 0, 82, HostKey::none},
    {"Del", "Delete", U'\x7F', 0, Kind::machine, 0, 83, HostKey::none},
    {"Ctrl+Left", "ArrowLeft", 0, MOD_CTRL, Kind::machine, 0, 115, HostKey::none},
    {"Ctrl+Up gives DOS nothing", "ArrowUp", 0, MOD_CTRL, Kind::nothing, 0, 0, HostKey::none},
    {"keypad 1, NumLock on", "Numpad1", 0, NUM, Kind::machine, '1', 0x4F, HostKey::none},
    {"keypad 1, NumLock off", "Numpad1", 0, 0, Kind::machine, 0, 79, HostKey::none},
    {"keypad 8, NumLock off", "Numpad8", 0, 0, Kind::machine, 0, 72, HostKey::none},
    {"keypad 5, NumLock on", "Numpad5", 0, NUM, Kind::machine, '5', 0x4C, HostKey::none},
    {"keypad 5, NumLock off", "Numpad5", 0, 0, Kind::nothing, 0, 0, HostKey::none},
    {"Shift+keypad 8, NumLock off", "Numpad8", 0, MOD_SHIFT, Kind::machine, '8', 0x48,
     HostKey::none},
    {"Shift+keypad 8, NumLock on", "Numpad8", 0, MOD_SHIFT | NUM, Kind::machine, 0, 72,
     HostKey::none},
    {"keypad point, NumLock off", "NumpadDecimal", 0, 0, Kind::machine, 0, 83, HostKey::none},
    {"keypad +", "NumpadAdd", 0, 0, Kind::machine, '+', 0x4E, HostKey::none},
    {"keypad -", "NumpadSubtract", 0, NUM, Kind::machine, '-', 0x4A, HostKey::none},
    {"Alt+X", "KeyX", U'x', MOD_ALT, Kind::machine, 0, 0x2D, HostKey::none},
    {"Alt+D (the code of SPACE)", "KeyD", U'd', MOD_ALT, Kind::machine, 0, 32, HostKey::none},
    {"Alt+1", "Digit1", U'1', MOD_ALT, Kind::machine, 0, 120, HostKey::none},
    {"Alt+=", "Equal", U'=', MOD_ALT, Kind::machine, 0, 131, HostKey::none},
    {"letter a", "KeyA", U'a', 0, Kind::text, 0, 0x1E, HostKey::none},
    {"Shift+a", "KeyA", U'a', MOD_SHIFT | NUM, Kind::text, 0, 0x1E, HostKey::none},
    {"Space", "Space", U' ', 0, Kind::text, 0, 0x39, HostKey::none},
    {"digit 5 on the top row", "Digit5", U'5', 0, Kind::text, 0, 0x06, HostKey::none},
    {"a key the PC lacks", "IntlRo", 0, 0, Kind::text, 0, 0, HostKey::none},
    {"Shift alone", "ShiftLeft", 0, MOD_SHIFT, Kind::nothing, 0, 0, HostKey::none},
    {"Alt+Enter", "Enter", U'\r', MOD_ALT, Kind::host, 0, 0, HostKey::fullscreen},
    {"Alt+keypad Enter", "NumpadEnter", 0, MOD_ALT, Kind::host, 0, 0, HostKey::fullscreen},
    {"F11", "F11", 0, 0, Kind::host, 0, 0, HostKey::fullscreen},
    {"Shift+F12", "F12", 0, MOD_SHIFT, Kind::host, 0, 0, HostKey::screenshot},
    {"PrintScreen", "PrintScreen", 0, 0, Kind::host, 0, 0, HostKey::printScreen},
    {"ScrollLock", "ScrollLock", 0, 0, Kind::host, 0, 0, HostKey::mute},
    {"Pause", "Pause", 0, MOD_CTRL, Kind::host, 0, 0, HostKey::mute},
    // A third-level shift types the layout's character, whatever it reports besides.
    {"AltGr+Q (German @)", "KeyQ", U'q', MOD_ALT_GR | MOD_CTRL | MOD_ALT, Kind::text, 0, 0x10,
     HostKey::none},
    {"AltGr+7 (German {)", "Digit7", U'7', MOD_ALT_GR | MOD_ALT, Kind::text, 0, 0x08,
     HostKey::none},
    {"AltGr+F1 is still Alt+F1", "F1", 0, MOD_ALT_GR | MOD_ALT, Kind::machine, 0, 104,
     HostKey::none},
};

TEST(KeyMap, EveryKeyAsThePcKeyboardGivesIt) {
  for (const KeyCase& c : KEY_CASES) {
    SCOPED_TRACE(c.name);
    const KeyOutcome outcome = mapKey(hosts::usageOfCodeName(c.code), c.layoutCharacter, c.mod);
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

// With Ctrl or Alt held no key waits for text, so the desktop's text for such
// a combination never reaches the program.
TEST(KeyMap, NoTextWhileCtrlOrAltIsHeld) {
  for (uint16_t usage = hosts::KEY_A; usage < hosts::KEY_NUM_LOCK; ++usage) {
    const char32_t character = static_cast<unsigned char>(hosts::usCharacter(usage, false));
    for (uint8_t mod : {MOD_CTRL, MOD_ALT, static_cast<uint8_t>(MOD_CTRL | MOD_SHIFT)}) {
      SCOPED_TRACE("usage " + std::to_string(usage) + " mod " + std::to_string(mod));
      EXPECT_FALSE(mapKey(usage, character, mod).takesText);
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
      {"F12", 0x45, 0},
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
      {"\xC3\xA9", "\x82"},              // é
      {"\xC3\xBC\xC3\x9F", "\x81\xE1"},  // ü ß
      {"\xE2\x82\xAC", ""},              // € is not on the PC
      {"\x01\x7F", ""},                  // control characters
      {"\xC3", ""},                      // cut short
      {"x\xE2\x82", "x"},                // cut short after a character
      {"\xF0\x9F\x98\x80z", "z"},        // outside the plane, then a letter
      {"\xCF\x80", "\xE3"},              // pi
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
