#include "hosts/shared/pcKeyboard.h"

#include "pc/codePage437.h"

namespace hosts {

namespace {

struct KeyEntry {
  uint16_t usage;
  uint8_t scanCode;  // set-1 make code of the PC/AT keyboard
  char plain;        // what the US layout types, plain and shifted
  char shifted;
  const char* codeName;  // the browser's name of the position
};

// Every key of the PC keyboard by position. The enhanced keyboard's extra keys
// arrive with the codes of their keypad twins, as the BIOS hands them to DOS.
constexpr KeyEntry KEYS[] = {
    {KEY_ESCAPE, 0x01, 0, 0, "Escape"},
    {0x1E, 0x02, '1', '!', "Digit1"},
    {0x1F, 0x03, '2', '@', "Digit2"},
    {0x20, 0x04, '3', '#', "Digit3"},
    {0x21, 0x05, '4', '$', "Digit4"},
    {0x22, 0x06, '5', '%', "Digit5"},
    {0x23, 0x07, '6', '^', "Digit6"},
    {0x24, 0x08, '7', '&', "Digit7"},
    {0x25, 0x09, '8', '*', "Digit8"},
    {0x26, 0x0A, '9', '(', "Digit9"},
    {0x27, 0x0B, '0', ')', "Digit0"},
    {KEY_MINUS, 0x0C, '-', '_', "Minus"},
    {KEY_EQUALS, 0x0D, '=', '+', "Equal"},
    {KEY_BACKSPACE, 0x0E, 0, 0, "Backspace"},
    {KEY_TAB, 0x0F, 0, 0, "Tab"},
    {0x14, 0x10, 'q', 'Q', "KeyQ"},
    {0x1A, 0x11, 'w', 'W', "KeyW"},
    {0x08, 0x12, 'e', 'E', "KeyE"},
    {0x15, 0x13, 'r', 'R', "KeyR"},
    {0x17, 0x14, 't', 'T', "KeyT"},
    {0x1C, 0x15, 'y', 'Y', "KeyY"},
    {0x18, 0x16, 'u', 'U', "KeyU"},
    {0x0C, 0x17, 'i', 'I', "KeyI"},
    {0x12, 0x18, 'o', 'O', "KeyO"},
    {0x13, 0x19, 'p', 'P', "KeyP"},
    {KEY_LEFT_BRACKET, 0x1A, '[', '{', "BracketLeft"},
    {KEY_RIGHT_BRACKET, 0x1B, ']', '}', "BracketRight"},
    {KEY_ENTER, 0x1C, 0, 0, "Enter"},
    {0x04, 0x1E, 'a', 'A', "KeyA"},
    {0x16, 0x1F, 's', 'S', "KeyS"},
    {0x07, 0x20, 'd', 'D', "KeyD"},
    {0x09, 0x21, 'f', 'F', "KeyF"},
    {0x0A, 0x22, 'g', 'G', "KeyG"},
    {0x0B, 0x23, 'h', 'H', "KeyH"},
    {0x0D, 0x24, 'j', 'J', "KeyJ"},
    {0x0E, 0x25, 'k', 'K', "KeyK"},
    {0x0F, 0x26, 'l', 'L', "KeyL"},
    {KEY_SEMICOLON, 0x27, ';', ':', "Semicolon"},
    {KEY_APOSTROPHE, 0x28, '\'', '"', "Quote"},
    {KEY_GRAVE, 0x29, '`', '~', "Backquote"},
    {KEY_BACKSLASH, 0x2B, '\\', '|', "Backslash"},
    {KEY_NON_US_HASH, 0x2B, 0, 0, nullptr},  // browsers name it Backslash too
    {0x1D, 0x2C, 'z', 'Z', "KeyZ"},
    {0x1B, 0x2D, 'x', 'X', "KeyX"},
    {0x06, 0x2E, 'c', 'C', "KeyC"},
    {0x19, 0x2F, 'v', 'V', "KeyV"},
    {0x05, 0x30, 'b', 'B', "KeyB"},
    {0x11, 0x31, 'n', 'N', "KeyN"},
    {0x10, 0x32, 'm', 'M', "KeyM"},
    {KEY_COMMA, 0x33, ',', '<', "Comma"},
    {KEY_PERIOD, 0x34, '.', '>', "Period"},
    {KEY_SLASH, 0x35, '/', '?', "Slash"},
    {KEY_KP_MULTIPLY, 0x37, 0, 0, "NumpadMultiply"},
    {KEY_SPACE, 0x39, ' ', ' ', "Space"},
    {0x3A, 0x3B, 0, 0, "F1"},
    {0x3B, 0x3C, 0, 0, "F2"},
    {0x3C, 0x3D, 0, 0, "F3"},
    {0x3D, 0x3E, 0, 0, "F4"},
    {0x3E, 0x3F, 0, 0, "F5"},
    {0x3F, 0x40, 0, 0, "F6"},
    {0x40, 0x41, 0, 0, "F7"},
    {0x41, 0x42, 0, 0, "F8"},
    {0x42, 0x43, 0, 0, "F9"},
    {0x43, 0x44, 0, 0, "F10"},
    {0x5F, 0x47, 0, 0, "Numpad7"},
    {0x60, 0x48, 0, 0, "Numpad8"},
    {0x61, 0x49, 0, 0, "Numpad9"},
    {KEY_KP_MINUS, 0x4A, 0, 0, "NumpadSubtract"},
    {0x5C, 0x4B, 0, 0, "Numpad4"},
    {KEY_KP_5, 0x4C, 0, 0, "Numpad5"},
    {0x5E, 0x4D, 0, 0, "Numpad6"},
    {KEY_KP_PLUS, 0x4E, 0, 0, "NumpadAdd"},
    {KEY_KP_1, 0x4F, 0, 0, "Numpad1"},
    {0x5A, 0x50, 0, 0, "Numpad2"},
    {0x5B, 0x51, 0, 0, "Numpad3"},
    {KEY_KP_0, 0x52, 0, 0, "Numpad0"},
    {KEY_KP_PERIOD, 0x53, 0, 0, "NumpadDecimal"},
    {KEY_NON_US_BACKSLASH, 0x56, 0, 0, "IntlBackslash"},
    {KEY_KP_ENTER, 0x1C, 0, 0, "NumpadEnter"},
    {KEY_KP_DIVIDE, 0x35, 0, 0, "NumpadDivide"},
    {KEY_HOME, 0x47, 0, 0, "Home"},
    {KEY_UP, 0x48, 0, 0, "ArrowUp"},
    {KEY_PAGE_UP, 0x49, 0, 0, "PageUp"},
    {KEY_LEFT, 0x4B, 0, 0, "ArrowLeft"},
    {KEY_RIGHT, 0x4D, 0, 0, "ArrowRight"},
    {KEY_END, 0x4F, 0, 0, "End"},
    {KEY_DOWN, 0x50, 0, 0, "ArrowDown"},
    {KEY_PAGE_DOWN, 0x51, 0, 0, "PageDown"},
    {KEY_INSERT, 0x52, 0, 0, "Insert"},
    {KEY_DELETE, 0x53, 0, 0, "Delete"},
    // Keys the PC program never sees, named so that a browser's code reaches them.
    {KEY_F11, 0, 0, 0, "F11"},
    {KEY_F12, 0, 0, 0, "F12"},
    {KEY_PRINT_SCREEN, 0, 0, 0, "PrintScreen"},
    {KEY_SCROLL_LOCK, 0, 0, 0, "ScrollLock"},
    {KEY_PAUSE, 0, 0, 0, "Pause"},
    {KEY_NUM_LOCK, 0, 0, 0, "NumLock"},
    {KEY_CAPS_LOCK, 0, 0, 0, "CapsLock"},
    {0xE0, 0, 0, 0, "ControlLeft"},
    {0xE1, 0, 0, 0, "ShiftLeft"},
    {0xE2, 0, 0, 0, "AltLeft"},
    {0xE3, 0, 0, 0, "MetaLeft"},
    {0xE4, 0, 0, 0, "ControlRight"},
    {0xE5, 0, 0, 0, "ShiftRight"},
    {0xE6, 0, 0, 0, "AltRight"},
    {0xE7, 0, 0, 0, "MetaRight"},
};

const KeyEntry* entryOf(uint16_t usage) {
  for (const KeyEntry& entry : KEYS) {
    if (entry.usage == usage) return &entry;
  }
  return nullptr;
}

KeyOutcome machineKey(uint8_t character, uint8_t scanCode) {
  KeyOutcome outcome;
  outcome.toMachine = true;
  outcome.character = character;
  outcome.scanCode = scanCode;
  return outcome;
}

KeyOutcome extendedKey(uint8_t scanCode) {
  return machineKey(0, scanCode);
}

KeyOutcome hostKey(HostKey key) {
  KeyOutcome outcome;
  outcome.host = key;
  return outcome;
}

KeyOutcome textKey(uint8_t scanCode) {
  KeyOutcome outcome;
  outcome.takesText = true;
  outcome.scanCode = scanCode;
  return outcome;
}

bool isKeypadDigitOrPoint(uint16_t usage) {
  return (usage >= KEY_KP_1 && usage <= KEY_KP_0) || usage == KEY_KP_PERIOD;
}

// The keypad: digits with NumLock on, the cursor block's codes with it off;
// Shift turns NumLock round for the moment, as on the PC.
KeyOutcome keypadKey(uint16_t usage, bool numeric) {
  const uint8_t scanCode = pcScanCode(usage);
  if (numeric) {
    const char digit = usage == KEY_KP_PERIOD ? '.'
                       : usage == KEY_KP_0    ? '0'
                                              : static_cast<char>('1' + (usage - KEY_KP_1));
    return machineKey(static_cast<uint8_t>(digit), scanCode);
  }
  if (usage == KEY_KP_5) return KeyOutcome{};
  return extendedKey(scanCode);
}

// Cursor block with Ctrl: the codes the BIOS of the time gave; the others
// with Ctrl, and all of them with Alt, give DOS nothing.
uint8_t ctrlCursorCode(uint16_t usage) {
  switch (usage) {
    case KEY_LEFT:
      return 115;
    case KEY_RIGHT:
      return 116;
    case KEY_END:
      return 117;
    case KEY_PAGE_DOWN:
      return 118;
    case KEY_HOME:
      return 119;
    case KEY_PAGE_UP:
      return 132;
    default:
      return 0;
  }
}

// Ctrl with the punctuation keys that have a control character on the PC.
KeyOutcome ctrlPunctuation(uint16_t usage) {
  const uint8_t scanCode = pcScanCode(usage);
  switch (usage) {
    case KEY_LEFT_BRACKET:
      return machineKey(27, scanCode);
    case KEY_BACKSLASH:
      return machineKey(28, scanCode);
    case KEY_RIGHT_BRACKET:
      return machineKey(29, scanCode);
    case KEY_6:
      return machineKey(30, scanCode);
    case KEY_MINUS:
      return machineKey(31, scanCode);
    case KEY_2:
      // Ctrl+2 is the NUL character; DOS then reads the scan code 3 as the
      // next character, so the program takes it for Ctrl-C.
      return machineKey(0, scanCode);
    default:
      return KeyOutcome{};
  }
}

// Alt with the top row: 0 then 120-131, as the BIOS gives them.
uint8_t altTopRowCode(uint16_t usage) {
  if (usage >= KEY_1 && usage <= KEY_0) return static_cast<uint8_t>(120 + (usage - KEY_1));
  if (usage == KEY_MINUS) return 130;
  if (usage == KEY_EQUALS) return 131;
  return 0;
}

bool isModifierKey(uint16_t usage) {
  return (usage >= KEY_LEFT_CTRL && usage <= KEY_RIGHT_GUI) || usage == KEY_CAPS_LOCK ||
         usage == KEY_NUM_LOCK;
}

}  // namespace

uint8_t pcScanCode(uint16_t usage) {
  const KeyEntry* entry = entryOf(usage);
  return entry != nullptr ? entry->scanCode : 0;
}

uint16_t usageOfCodeName(std::string_view codeName) {
  for (const KeyEntry& entry : KEYS) {
    if (entry.codeName != nullptr && codeName == entry.codeName) return entry.usage;
  }
  return 0;
}

char usCharacter(uint16_t usage, bool shift) {
  const KeyEntry* entry = entryOf(usage);
  if (entry == nullptr) return 0;
  return shift ? entry->shifted : entry->plain;
}

uint16_t usageOfUsCharacter(char c, bool& shifted) {
  for (const KeyEntry& entry : KEYS) {
    if (c == 0) break;
    if (entry.plain == c || entry.shifted == c) {
      shifted = entry.plain != c;
      return entry.usage;
    }
  }
  return 0;
}

KeyOutcome mapKey(uint16_t usage, char32_t layoutCharacter, uint8_t modifiers) {
  const bool shift = (modifiers & MOD_SHIFT) != 0;
  const bool ctrl = (modifiers & MOD_CTRL) != 0;
  const bool alt = (modifiers & MOD_ALT) != 0;
  const bool numLock = (modifiers & MOD_NUM_LOCK) != 0;
  const uint8_t scanCode = pcScanCode(usage);

  switch (usage) {
    case KEY_F11:
      return hostKey(HostKey::fullscreen);
    case KEY_F12:
      return hostKey(HostKey::screenshot);
    case KEY_PRINT_SCREEN:
      return hostKey(HostKey::printScreen);
    case KEY_SCROLL_LOCK:
    case KEY_PAUSE:
      return hostKey(HostKey::mute);
    case KEY_ENTER:
    case KEY_KP_ENTER:
      if (alt) return hostKey(HostKey::fullscreen);
      return machineKey(ctrl ? 10 : 13, 0x1C);
    case KEY_ESCAPE:
      return machineKey(27, scanCode);
    case KEY_BACKSPACE:
      if (alt) return extendedKey(scanCode);
      return machineKey(ctrl ? 127 : 8, scanCode);
    case KEY_TAB:
      if (ctrl || alt) return KeyOutcome{};
      return shift ? extendedKey(scanCode) : machineKey(9, scanCode);
    case KEY_SPACE:
      if (ctrl || alt) return machineKey(' ', scanCode);
      return textKey(scanCode);
    case KEY_HOME:
    case KEY_UP:
    case KEY_PAGE_UP:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_END:
    case KEY_DOWN:
    case KEY_PAGE_DOWN:
    case KEY_INSERT:
    case KEY_DELETE:
      if (alt) return KeyOutcome{};
      if (ctrl) {
        const uint8_t code = ctrlCursorCode(usage);
        return code != 0 ? extendedKey(code) : KeyOutcome{};
      }
      return extendedKey(scanCode);
    case KEY_KP_DIVIDE:
      return machineKey('/', scanCode);
    case KEY_KP_MULTIPLY:
      return machineKey('*', scanCode);
    case KEY_KP_MINUS:
      return machineKey('-', scanCode);
    case KEY_KP_PLUS:
      return machineKey('+', scanCode);
    default:
      break;
  }

  if (usage >= KEY_F1 && usage <= KEY_F10) {
    const int index = usage - KEY_F1;
    // The BIOS looks at Alt first, then Ctrl, then Shift.
    const int first = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return extendedKey(static_cast<uint8_t>(first + index));
  }
  if (isKeypadDigitOrPoint(usage)) {
    if (ctrl || alt) return KeyOutcome{};
    return keypadKey(usage, numLock != shift);
  }
  if (isModifierKey(usage)) return KeyOutcome{};
  // A character made with a third-level shift is typed text, whatever else is held.
  if ((modifiers & MOD_ALT_GR) != 0) return textKey(scanCode);
  // A letter by the layout; a layout without Latin letters (its keys type no
  // ASCII character) falls back on the key's US position.
  const bool usLetter = usage >= KEY_A && usage <= KEY_Z;
  int letter = -1;
  if (layoutCharacter >= U'a' && layoutCharacter <= U'z') {
    letter = static_cast<int>(layoutCharacter - U'a');
  } else if (layoutCharacter >= U'A' && layoutCharacter <= U'Z') {
    letter = static_cast<int>(layoutCharacter - U'A');
  } else if (layoutCharacter >= 0x80 && usLetter) {
    letter = usage - KEY_A;
  }
  if (alt) {
    if (letter >= 0) return extendedKey(scanCode);
    const uint8_t code = altTopRowCode(usage);
    return code != 0 ? extendedKey(code) : KeyOutcome{};
  }
  if (ctrl) {
    if (letter >= 0) return machineKey(static_cast<uint8_t>(letter + 1), scanCode);
    return ctrlPunctuation(usage);
  }
  return textKey(scanCode);
}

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
      ++p;
      continue;
    }
    int taken = 1;
    while (taken < length && (p[taken] & 0xC0) == 0x80) {
      codePoint = (codePoint << 6) | (p[taken] & 0x3Fu);
      ++taken;
    }
    p += taken;
    if (taken < length) continue;
    const int code = codePage437Of(codePoint);
    if (code >= 0) out[count++] = static_cast<uint8_t>(code);
  }
  return count;
}

int codePage437Of(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  for (int code = 0x80; code < 256; ++code) {
    if (CP437_UNICODE[code] == codePoint) return code;
  }
  return -1;
}

}  // namespace hosts
