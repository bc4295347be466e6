/*
 * Checks what one SDL key press turns into, and how typed UTF-8 becomes bytes of code page 437. A
 * table of presses drives mapKey, and the kind in each row chooses which fields of the outcome are
 * compared. Plain characters are expected to give a scan code and a request for text, not a
 * finished character; a second test walks a range of scan codes to show that Ctrl or Alt takes
 * that request away. The last test gives textToCodePage437 whole, broken and unmappable sequences,
 * then a buffer too small for its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/keyMap.h"

namespace {

using desktop::HostKey;
using desktop::KeyOutcome;
using desktop::mapKey;

// The results exclude one another: a finished key for the machine, a key whose character is to
// come as text, a command for the host, or no effect at all. A new kind needs its own branch in
// the switch below, or its rows would be compared with nothing.
enum class Kind { machine, text, host, nothing };

// One press and the outcome it must give. Fields that a kind does not use hold 0 or HostKey::none
// as filler, so read a row together with the branch for its kind.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16_t mod;
  Kind kind;
  uint8_t character;  // machine: the character; host: unused
  uint8_t scanCode;   // machine and text: the scan code
  HostKey host;
};

// Set in some rows where it must change nothing, such as F10 and Up, and in keypad rows, where it
// decides between the digit and the cursor key.
constexpr uint16_t NUM = KMOD_NUM;

// Keys without a character give 0 and are told apart by the scan code. F1 to F10 are 59 to 68, and
// their Shift, Ctrl and Alt forms start at 84, 94 and 104, so Ctrl+F5 is 94 + 4 = 98 and Alt+F10
// is 104 + 9 = 113. Ctrl with a letter gives its place in the alphabet, 3 for C. On the keypad
// Shift reverses NumLock: exactly one of the two gives the digit, both or neither the cursor key.
// The scan code stays the same, 0x48 = 72 for keypad 8.
const KeyCase KEY_CASES[] = {
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, Kind::machine, 13, 0x1C, HostKey::none},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, NUM, Kind::machine, 13, 0x1C,
     HostKey::none},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, Kind::machine, 10, 0x1C,
     HostKey::none},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, Kind::machine, 27, 0x01, HostKey::none},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, Kind::machine, 8, 0x0E, HostKey::none},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, Kind::machine, 9, 0x0F, HostKey::none},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, Kind::machine, 0, 0x0F, HostKey::none},
    {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, Kind::machine, 3, 0x2E, HostKey::none},
    {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL, Kind::machine, 1, 0x1E, HostKey::none},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Kind::machine, 26, 0x2C,
     HostKey::none},
    // A French layout puts A where the US one has Q: the letter follows the
    // layout, the scan code the key.
    {"Ctrl+A on AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, Kind::machine, 1, 0x10, HostKey::none},
    {"Ctrl+2 (NUL)", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, Kind::machine, 0, 0x03, HostKey::none},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, Kind::machine, 27, 0x1A,
     HostKey::none},
    {"Ctrl+comma", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LCTRL, Kind::nothing, 0, 0, HostKey::none},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, Kind::machine, 0, 59, HostKey::none},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, NUM, Kind::machine, 0, 68, HostKey::none},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, Kind::machine, 0, 84, HostKey::none},
    {"Ctrl+F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL, Kind::machine, 0, 98, HostKey::none},
    {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, Kind::machine, 0, 113, HostKey::none},
    {"Ctrl+Alt+F1 (Alt wins)", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT | KMOD_LCTRL, Kind::machine, 0,
     104, HostKey::none},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, NUM, Kind::machine, 0, 72, HostKey::none},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, Kind::machine, 0, 71, HostKey::none},
    {"Shift+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LSHIFT, Kind::machine, 0, 81,
     HostKey::none},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, Kind::machine, 0, 82, HostKey::none},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, Kind::machine, 0, 83, HostKey::none},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, Kind::machine, 0, 115, HostKey::none},
    {"Ctrl+Up gives DOS nothing", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, Kind::nothing, 0, 0,
     HostKey::none},
    {"keypad 1, NumLock on", SDL_SCANCODE_KP_1, SDLK_KP_1, NUM, Kind::machine, '1', 0x4F,
     HostKey::none},
    {"keypad 1, NumLock off", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, Kind::machine, 0, 79, HostKey::none},
    {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, Kind::machine, 0, 72, HostKey::none},
    {"keypad 5, NumLock on", SDL_SCANCODE_KP_5, SDLK_KP_5, NUM, Kind::machine, '5', 0x4C,
     HostKey::none},
    {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, Kind::nothing, 0, 0, HostKey::none},
    {"Shift+keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT, Kind::machine, '8',
     0x48, HostKey::none},
    {"Shift+keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT | NUM, Kind::machine,
     0, 72, HostKey::none},
    {"keypad point, NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, Kind::machine, 0, 83,
     HostKey::none},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, Kind::machine, '+', 0x4E, HostKey::none},
    {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, NUM, Kind::machine, '-', 0x4A,
     HostKey::none},
    {"Alt+X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, Kind::machine, 0, 0x2D, HostKey::none},
    {"Alt+D (the code of SPACE)", SDL_SCANCODE_D, SDLK_d, KMOD_RALT, Kind::machine, 0, 32,
     HostKey::none},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, Kind::machine, 0, 120, HostKey::none},
    {"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, Kind::machine, 0, 131, HostKey::none},
    {"letter a", SDL_SCANCODE_A, SDLK_a, 0, Kind::text, 0, 0x1E, HostKey::none},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT | NUM, Kind::text, 0, 0x1E, HostKey::none},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, Kind::text, 0, 0x39, HostKey::none},
    {"digit 5 on the top row", SDL_SCANCODE_5, SDLK_5, 0, Kind::text, 0, 0x06, HostKey::none},
    {"a key the PC lacks", SDL_SCANCODE_INTERNATIONAL1, SDLK_UNKNOWN, 0, Kind::text, 0, 0,
     HostKey::none},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, Kind::nothing, 0, 0,
     HostKey::none},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, Kind::host, 0, 0,
     HostKey::fullscreen},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, Kind::host, 0, 0,
     HostKey::fullscreen},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, Kind::host, 0, 0, HostKey::fullscreen},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, Kind::host, 0, 0, HostKey::screenshot},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, Kind::host, 0, 0,
     HostKey::printScreen},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, Kind::host, 0, 0, HostKey::mute},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, Kind::host, 0, 0, HostKey::mute},
};

// A failed expectation does not end the loop, so one run reports each wrong row, and the trace
// gives the row's name.
TEST(KeyMap, EveryKeyAsThePcKeyboardGivesIt) {
  for (const KeyCase& c : KEY_CASES) {
    SCOPED_TRACE(c.name);
    const KeyOutcome outcome = mapKey(c.scancode, c.sym, c.mod);
    switch (c.kind) {
      // The character is compared even when it is 0, since 0 is what marks an extended key, and
      // Ctrl+2 gives a real 0 with scan code 3.
      case Kind::machine:
        EXPECT_TRUE(outcome.toMachine);
        EXPECT_FALSE(outcome.takesText);
        EXPECT_EQ(outcome.character, c.character);
        EXPECT_EQ(outcome.scanCode, c.scanCode);
        EXPECT_EQ(outcome.host, HostKey::none);
        break;
      // The character is left out because the text supplies it later; the scan code must be there
      // already, and is 0 for a key the PC lacks.
      case Kind::text:
        EXPECT_FALSE(outcome.toMachine);
        EXPECT_TRUE(outcome.takesText);
        EXPECT_EQ(outcome.scanCode, c.scanCode);
        EXPECT_EQ(outcome.host, HostKey::none);
        break;
      // Only the command counts here; the character and scan code of a host key are not compared.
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
  // The range runs through letters, digits, punctuation, function and cursor keys and stops before
  // NumLock, so the keypad keys, which SDL numbers after it, are not covered here.
  for (SDL_Scancode scancode = SDL_SCANCODE_A; scancode < SDL_SCANCODE_NUMLOCKCLEAR;
       scancode = static_cast<SDL_Scancode>(scancode + 1)) {
    const SDL_Keycode sym = SDL_GetKeyFromScancode(scancode);
    // Left and right are separate bits in SDL, so each is tried alone; a mapping that looked at
    // the left bit only would pass half of these.
    for (uint16_t mod : {KMOD_LCTRL, KMOD_RCTRL, KMOD_LALT, KMOD_RALT}) {
      SCOPED_TRACE(std::string(SDL_GetScancodeName(scancode)) + " mod " + std::to_string(mod));
      EXPECT_FALSE(mapKey(scancode, sym, mod).takesText);
    }
  }
}

TEST(KeyMap, TypedTextBecomesCodePage437) {
  struct TextCase {
    const char* utf8;
    std::string expected;
  };
  // What has no place in the code page is dropped without a substitute, and the characters around
  // it stay. In the last but one row the letter after \x80 must not be a hex digit, or the
  // compiler would read it as part of the escape.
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
    const int count = desktop::textToCodePage437(c.utf8, out, 16);
    // The string is built from the returned count, so the check does not rely on a closing zero in
    // the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), count), c.expected);
  }
  // Four characters into two bytes: the count must be what was stored, 2, not what the text would
  // have needed.
  uint8_t small[2];
  EXPECT_EQ(desktop::textToCodePage437("abcd", small, 2), 2);
}

}  // namespace
