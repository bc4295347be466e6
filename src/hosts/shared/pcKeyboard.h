// The PC keyboard as every host gives it to DOS: a key named by its position
// (its USB HID usage, which SDL's scancodes are and a browser's
// KeyboardEvent.code names) and the modifiers held become what the BIOS's
// enhanced keyboard service puts in its buffer (US layout), a command of the
// host's own, or nothing. The one table of the keyboard's keys lives here; the
// script's key names read it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace hosts {

// Key positions by their USB HID usage (keyboard page 7).
enum KeyUsage : uint16_t {
  USAGE_A = 0x04,
  USAGE_Z = 0x1D,
  USAGE_1 = 0x1E,
  USAGE_2 = 0x1F,
  USAGE_6 = 0x23,
  USAGE_0 = 0x27,
  USAGE_ENTER = 0x28,
  USAGE_ESCAPE = 0x29,
  USAGE_BACKSPACE = 0x2A,
  USAGE_TAB = 0x2B,
  USAGE_SPACE = 0x2C,
  USAGE_MINUS = 0x2D,
  USAGE_EQUALS = 0x2E,
  USAGE_LEFT_BRACKET = 0x2F,
  USAGE_RIGHT_BRACKET = 0x30,
  USAGE_BACKSLASH = 0x31,
  USAGE_NON_US_HASH = 0x32,
  USAGE_SEMICOLON = 0x33,
  USAGE_APOSTROPHE = 0x34,
  USAGE_GRAVE = 0x35,
  USAGE_COMMA = 0x36,
  USAGE_PERIOD = 0x37,
  USAGE_SLASH = 0x38,
  USAGE_CAPS_LOCK = 0x39,
  USAGE_F1 = 0x3A,
  USAGE_F10 = 0x43,
  USAGE_F11 = 0x44,
  USAGE_F12 = 0x45,
  USAGE_PRINT_SCREEN = 0x46,
  USAGE_SCROLL_LOCK = 0x47,
  USAGE_PAUSE = 0x48,
  USAGE_INSERT = 0x49,
  USAGE_HOME = 0x4A,
  USAGE_PAGE_UP = 0x4B,
  USAGE_DELETE = 0x4C,
  USAGE_END = 0x4D,
  USAGE_PAGE_DOWN = 0x4E,
  USAGE_RIGHT = 0x4F,
  USAGE_LEFT = 0x50,
  USAGE_DOWN = 0x51,
  USAGE_UP = 0x52,
  USAGE_NUM_LOCK = 0x53,
  USAGE_KP_DIVIDE = 0x54,
  USAGE_KP_MULTIPLY = 0x55,
  USAGE_KP_MINUS = 0x56,
  USAGE_KP_PLUS = 0x57,
  USAGE_KP_ENTER = 0x58,
  USAGE_KP_1 = 0x59,
  USAGE_KP_5 = 0x5D,
  USAGE_KP_0 = 0x62,
  USAGE_KP_PERIOD = 0x63,
  USAGE_NON_US_BACKSLASH = 0x64,
  USAGE_LEFT_CTRL = 0xE0,
  USAGE_RIGHT_GUI = 0xE7,
};

// The modifiers held, as bits.
constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_CTRL = 2;
constexpr uint8_t MOD_ALT = 4;
constexpr uint8_t MOD_NUM_LOCK = 8;  // NumLock is on
constexpr uint8_t MOD_ALT_GR = 16;   // a third-level shift (AltGr): its characters are typed text

// Keys the host keeps for itself; the program never sees them.
enum class HostKey { none, fullscreen, screenshot, printScreen, mute };

struct KeyOutcome {
  bool toMachine = false;  // press (character, scanCode) into the BIOS buffer now
  uint8_t character = 0;
  uint8_t scanCode = 0;
  // The character comes with the text the key types (the layout decides it);
  // it then goes in with this key's scan code.
  bool takesText = false;
  HostKey host = HostKey::none;
  // A keypad digit typed with Alt held: part of a character's code (AltEntry).
  int8_t altDigit = -1;
};

// `layoutCharacter` is what the key types in the desktop's layout with no
// modifier (0 when it types nothing); it decides which letter a Ctrl
// combination means. With `windowKeys` the host keeps F11, F12 and Alt+Enter
// for its window; otherwise they reach the PC like any key.
KeyOutcome mapKey(uint16_t usage, char32_t layoutCharacter, uint8_t modifiers, bool windowKeys);

// The BIOS's entry of a character by its code: keypad digits typed with Alt
// held make a decimal number (modulo 256), which goes in as that character
// with scan code 0 when Alt is released. Any other key pressed meanwhile
// starts the number afresh; a number of 0 enters nothing.
class AltEntry {
 public:
  // Every key press, with what mapKey made of it.
  void press(const KeyOutcome& outcome, uint16_t usage);
  // Alt released: the character entered, if any, as a key for the machine.
  KeyOutcome altReleased();
  // The keys were let go unseen (the window or page lost the keyboard).
  void forget() { code_ = 0; }

 private:
  uint8_t code_ = 0;
};

// The PC keyboard's scan code for the key at this position (US layout), 0 for
// a key the PC keyboard does not have.
uint8_t pcScanCode(uint16_t usage);

// The usage a browser's KeyboardEvent.code names ("KeyA", "Numpad5"), 0 for
// one the PC keyboard has no key for.
uint16_t usageOfCodeName(std::string_view codeName);

// What a key of the US layout types, plain or with Shift (0 for none).
char usCharacter(uint16_t usage, bool shift);
// The key of the US layout that types `c`, plain or shifted; 0 for none.
uint16_t usageOfUsCharacter(char c, bool& shifted);

// Typed text (UTF-8) as code page 437 characters; characters the PC cannot show
// and control characters are left out. Returns how many were written.
int textToCodePage437(const char* utf8, uint8_t* out, int capacity);

// One character of UTF-8 text, read at `text` (not at the text's end) and
// passed over: its code point, or BROKEN_UTF8 for a byte that starts no
// character or a sequence cut short.
constexpr char32_t BROKEN_UTF8 = 0xFFFFFFFF;
char32_t nextCodePoint(const char*& text);

// One typed character as code page 437 (the glyphs of the low codes too: ☺ is
// 01h, § 15h), or -1 when the PC cannot show it or it is a control character.
int codePage437Of(char32_t codePoint);

}  // namespace hosts
