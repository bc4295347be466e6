/*
 * Turns one SDL key press into what a DOS program would get from the BIOS, and typed UTF-8 text
 * into code page 437 bytes. A press is settled in stages: keys with a fixed meaning first, then
 * function keys and keypad, then Alt and Ctrl combinations, and what remains is left to the text
 * input that follows. The result says whether to enter a character and scan code now, wait for
 * text, run a host command or do nothing. Nothing is kept between calls, so pairing a waiting key
 * with its text is up to the caller.
 */
#include "hosts/sdl/keyMap.h"

#include "pc/codePage437.h"

namespace desktop {

namespace {

// One row of the table below. Several SDL keys may share a PC code, so the table can be searched
// from SDL to PC but not uniquely back.
struct ScanEntry {
  SDL_Scancode scancode;
  uint8_t pcCode;
};

// Set-1 make codes of the PC/AT keyboard, by key position.
constexpr ScanEntry SCAN_CODES[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    // The enhanced keyboard's extra keys arrive with the codes of their
    // keypad twins, as the BIOS hands them to DOS.
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};

// The character and scan code go in at once; takesText stays false, so this outcome asks for no
// text input.
KeyOutcome machineKey(uint8_t character, uint8_t scanCode) {
  KeyOutcome outcome;
  outcome.toMachine = true;
  outcome.character = character;
  outcome.scanCode = scanCode;
  return outcome;
}

// Character 0 is how the BIOS marks a key without a character: the program then goes by the scan
// code, so Up arrives as 0 with 0x48.
KeyOutcome extendedKey(uint8_t scanCode) {
  return machineKey(0, scanCode);
}

KeyOutcome hostKey(HostKey key) {
  KeyOutcome outcome;
  outcome.host = key;
  return outcome;
}

// The character stays 0 and toMachine stays false, because layout, Shift and dead keys are settled
// by SDL's text input and not here.
KeyOutcome textKey(uint8_t scanCode) {
  KeyOutcome outcome;
  outcome.takesText = true;
  outcome.scanCode = scanCode;
  return outcome;
}

// The keypad: digits with NumLock on, the cursor block's codes with it off;
// Shift turns NumLock round for the moment, as on the PC.
KeyOutcome keypadKey(SDL_Scancode scancode, bool numeric) {
  struct KeypadEntry {
    SDL_Scancode scancode;
    char digit;
  };
  static constexpr KeypadEntry KEYPAD[] = {
      {SDL_SCANCODE_KP_0, '0'}, {SDL_SCANCODE_KP_1, '1'},      {SDL_SCANCODE_KP_2, '2'},
      {SDL_SCANCODE_KP_3, '3'}, {SDL_SCANCODE_KP_4, '4'},      {SDL_SCANCODE_KP_5, '5'},
      {SDL_SCANCODE_KP_6, '6'}, {SDL_SCANCODE_KP_7, '7'},      {SDL_SCANCODE_KP_8, '8'},
      {SDL_SCANCODE_KP_9, '9'}, {SDL_SCANCODE_KP_PERIOD, '.'},
  };
  uint8_t scanCode = pcScanCode(scancode);
  for (const KeypadEntry& entry : KEYPAD) {
    if (entry.scancode != scancode) continue;
    // With digits on, keypad 7 gives '7' with scan code 0x47; with them off it gives 0 with 0x47,
    // the same as Home.
    if (numeric) return machineKey(static_cast<uint8_t>(entry.digit), scanCode);
    // The middle key has no cursor function, so it gives nothing with digits off.
    if (scancode == SDL_SCANCODE_KP_5) return KeyOutcome{};
    return extendedKey(scanCode);
  }
  return KeyOutcome{};
}

bool isKeypadDigitOrPoint(SDL_Scancode scancode) {
  // SDL numbers the keypad digits 1 to 9 and then 0, so the range runs from KP_1 up to KP_0.
  return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
         scancode == SDL_SCANCODE_KP_PERIOD;
}

// Cursor block with Ctrl: the codes the BIOS of the time gave; the others
// with Ctrl, and all of them with Alt, give DOS nothing.
uint8_t ctrlCursorCode(SDL_Scancode scancode) {
  // These are codes of their own, not the keys' plain scan codes: Ctrl+Left gives 115 where Left
  // alone gives 0x4B. The 0 for the rest means no code, and mapKey turns it into an empty outcome.
  switch (scancode) {
    case SDL_SCANCODE_LEFT:
      return 115;
    case SDL_SCANCODE_RIGHT:
      return 116;
    case SDL_SCANCODE_END:
      return 117;
    case SDL_SCANCODE_PAGEDOWN:
      return 118;
    case SDL_SCANCODE_HOME:
      return 119;
    case SDL_SCANCODE_PAGEUP:
      return 132;
    default:
      return 0;
  }
}

// Ctrl with the punctuation keys that have a control character on the PC.
KeyOutcome ctrlPunctuation(SDL_Scancode scancode) {
  // The scan code still comes from the key's position, so Ctrl+[ is character 27 with 0x1A, which
  // tells it apart from Escape, 27 with 0x01.
  uint8_t scanCode = pcScanCode(scancode);
  switch (scancode) {
    case SDL_SCANCODE_LEFTBRACKET:
      return machineKey(27, scanCode);
    case SDL_SCANCODE_BACKSLASH:
      return machineKey(28, scanCode);
    case SDL_SCANCODE_RIGHTBRACKET:
      return machineKey(29, scanCode);
    case SDL_SCANCODE_6:
      return machineKey(30, scanCode);
    case SDL_SCANCODE_MINUS:
      return machineKey(31, scanCode);
    case SDL_SCANCODE_2:
      // Ctrl+2 is the NUL character; DOS then reads the scan code 3 as the
      // next character, so the program takes it for Ctrl-C.
      return machineKey(0, scanCode);
    default:
      return KeyOutcome{};
  }
}

// Alt with the top row: 0 then 120-131, as the BIOS gives them.
uint8_t altTopRowCode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // SDL's top row also runs 1 to 9 and then 0, so 1 gives 120 and 0, nine places on, gives 129;
    // minus and equals carry on from there.
    return static_cast<uint8_t>(120 + (scancode - SDL_SCANCODE_1));
  }
  if (scancode == SDL_SCANCODE_MINUS) return 130;
  if (scancode == SDL_SCANCODE_EQUALS) return 131;
  return 0;
}

}  // namespace

uint8_t pcScanCode(SDL_Scancode scancode) {
  for (const ScanEntry& entry : SCAN_CODES) {
    if (entry.scancode == scancode) return entry.pcCode;
  }
  // Zero can stand for a missing key because no row of the table uses it.
  return 0;
}

KeyOutcome mapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool numLock = (mod & KMOD_NUM) != 0;
  const uint8_t scanCode = pcScanCode(scancode);

  // These keys are settled by position before the general Alt and Ctrl rules below, which would
  // otherwise drop Alt+Enter or Ctrl+Home as combinations without a code.
  switch (scancode) {
    case SDL_SCANCODE_F11:
      return hostKey(HostKey::fullscreen);
    case SDL_SCANCODE_F12:
      return hostKey(HostKey::screenshot);
    case SDL_SCANCODE_PRINTSCREEN:
      return hostKey(HostKey::printScreen);
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_PAUSE:
      return hostKey(HostKey::mute);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Alt is looked at before Ctrl, so Ctrl+Alt+Enter also switches fullscreen.
      if (alt) return hostKey(HostKey::fullscreen);
      // Ctrl+Enter is a line feed, plain Enter a carriage return; both Enter keys share scan code
      // 0x1C.
      return machineKey(ctrl ? 10 : 13, 0x1C);
    case SDL_SCANCODE_ESCAPE:
      return machineKey(27, scanCode);
    case SDL_SCANCODE_BACKSPACE:
      if (alt) return extendedKey(scanCode);
      return machineKey(ctrl ? 127 : 8, scanCode);
    case SDL_SCANCODE_TAB:
      if (ctrl || alt) return KeyOutcome{};
      // Shift+Tab has no character of its own, so the program tells it from Tab by character 0
      // with scan code 0x0F.
      return shift ? extendedKey(scanCode) : machineKey(9, scanCode);
    case SDL_SCANCODE_SPACE:
      // With Ctrl or Alt held, text input may not follow, so the space is entered right here.
      if (ctrl || alt) return machineKey(' ', scanCode);
      return textKey(scanCode);
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
      if (alt) return KeyOutcome{};
      if (ctrl) {
        uint8_t code = ctrlCursorCode(scancode);
        return code != 0 ? extendedKey(code) : KeyOutcome{};
      }
      return extendedKey(scanCode);
    case SDL_SCANCODE_KP_DIVIDE:
      return machineKey('/', scanCode);
    case SDL_SCANCODE_KP_MULTIPLY:
      return machineKey('*', scanCode);
    case SDL_SCANCODE_KP_MINUS:
      return machineKey('-', scanCode);
    case SDL_SCANCODE_KP_PLUS:
      return machineKey('+', scanCode);
    default:
      break;
  }

  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    const int index = scancode - SDL_SCANCODE_F1;
    // The BIOS looks at Alt first, then Ctrl, then Shift.
    const int first = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    // Each modifier has its own run of ten codes: Shift+F3 gives 84 + 2 = 86, and Alt+F10 gives
    // 104 + 9 = 113.
    return extendedKey(static_cast<uint8_t>(first + index));
  }
  if (isKeypadDigitOrPoint(scancode)) {
    if (ctrl || alt) return KeyOutcome{};
    // Comparing the two flags lets Shift reverse NumLock: digits come when exactly one of them is
    // on.
    return keypadKey(scancode, numLock != shift);
  }
  // A letter by the layout; a layout without Latin letters (its keys name no
  // ASCII character) falls back on the key's US position.
  int letter = -1;
  // SDL's key codes name letters in lower case whatever Shift does, so this one range is enough.
  if (sym >= SDLK_a && sym <= SDLK_z) {
    letter = static_cast<int>(sym - SDLK_a);
  } else if (sym >= 0x80 && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // On a Russian layout the key at the US C position names a Cyrillic letter, above 0x80; it
    // counts as letter 2, so Ctrl with it still gives Ctrl-C.
    letter = scancode - SDL_SCANCODE_A;
  }
  // Alt comes before Ctrl, so with both held the Alt codes apply.
  if (alt) {
    // The letter only decides that a code is due; the code itself is that of the key's position.
    if (letter >= 0) return extendedKey(scanCode);
    uint8_t code = altTopRowCode(scancode);
    return code != 0 ? extendedKey(code) : KeyOutcome{};
  }
  if (ctrl) {
    // Control characters count from A as 1: Ctrl+C is letter 2, so character 3 with scan code
    // 0x2E.
    if (letter >= 0) return machineKey(static_cast<uint8_t>(letter + 1), scanCode);
    return ctrlPunctuation(scancode);
  }
  // Modifier and lock keys bring no text, so they must not be left waiting for any.
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_MODE:
      return KeyOutcome{};
    default:
      // A key missing from the table still gets its text, with scan code 0.
      return textKey(scanCode);
  }
}

// Decodes one character at a time and stops at the NUL or when the output is full, dropping the
// rest. The output gets no terminating zero, so the caller must use the returned count.
int textToCodePage437(const char* utf8, uint8_t* out, int capacity) {
  int count = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0 && count < capacity) {
    uint32_t codePoint = 0;
    int length = 0;
    if (*p < 0x80) {
      codePoint = *p;
      length = 1;
    } else if ((*p & 0xE0) == 0xC0) {
      codePoint = *p & 0x1Fu;
      length = 2;
    } else if ((*p & 0xF0) == 0xE0) {
      codePoint = *p & 0x0Fu;
      length = 3;
    } else if ((*p & 0xF8) == 0xF0) {
      codePoint = *p & 0x07u;
      length = 4;
    } else {
      // A continuation byte without a lead byte, or one that cannot begin a character, is skipped
      // alone.
      ++p;
      continue;
    }
    int taken = 1;
    // The terminating NUL is no continuation byte, so a sequence cut short at the end of the text
    // stops here instead of reading past it. For é, bytes C3 A9, the lead gives 3, and 3 * 64 +
    // 0x29 makes 0xE9.
    while (taken < length && (p[taken] & 0xC0) == 0x80) {
      codePoint = (codePoint << 6) | (p[taken] & 0x3Fu);
      ++taken;
    }
    p += taken;
    // A broken sequence is dropped, and the byte that broke it is read next as a new start.
    if (taken < length) continue;
    if (codePoint >= 0x20 && codePoint < 0x7F) {
      out[count++] = static_cast<uint8_t>(codePoint);
      continue;
    }
    // The upper half is searched by Unicode value, so é (0xE9) is written as 0x82. A character
    // found nowhere writes nothing, and count stays as it was.
    for (int code = 0x80; code < 256; ++code) {
      if (CP437_UNICODE[code] == codePoint) {
        out[count++] = static_cast<uint8_t>(code);
        break;
      }
    }
  }
  return count;
}

}  // namespace desktop
