#include "hosts/shared/pcKeyboard.h"

#include "pc/codePage437.h"

namespace hosts {

namespace {

// A word of the BIOS's enhanced keyboard service as DOS function 06h hands
// it on: the scan or extended code in the high byte, the character in the low
// one, 0 for an extended key (the grey block's E0h lead included, as DOS turns
// it into 0).
constexpr uint16_t word(uint8_t scanCode, uint8_t character) {
  return static_cast<uint16_t>(scanCode << 8 | character);
}
constexpr uint16_t ext(uint8_t code) {
  return word(code, 0);
}
constexpr uint16_t NONE = 0;        // the combination gives nothing
constexpr uint16_t TYPES_TEXT = 1;  // the key types what the layout gives

struct KeyEntry {
  uint16_t usage;
  uint8_t scanCode;  // set-1 make code of the PC/AT keyboard
  char plain;        // what the US layout types, plain and shifted
  char shifted;
  // What the key gives alone, with Shift, with Ctrl and with Alt (Alt counts
  // before Ctrl, Ctrl before Shift, as in the BIOS). The keypad's plain and
  // Shift words are its NumLock-off ones; with NumLock on it types its digits.
  uint16_t normal;
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
  const char* codeName;  // the browser's name of the position
};

// Every key of the PC's enhanced keyboard by position, US layout. A letter
// with Ctrl follows the layout's letter (see mapKey); the column here is the
// key's US letter.
constexpr KeyEntry KEYS[] = {
    {USAGE_ESCAPE, 0x01, 0, 0, word(0x01, 27), word(0x01, 27), word(0x01, 27), ext(0x01), "Escape"},
    {0x1E, 0x02, '1', '!', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x78), "Digit1"},
    // Ctrl+2 is the NUL character; DOS then reads the scan code 3 as the next
    // character, so the program takes it for Ctrl-C.
    {0x1F, 0x03, '2', '@', TYPES_TEXT, TYPES_TEXT, word(0x03, 0), ext(0x79), "Digit2"},
    {0x20, 0x04, '3', '#', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x7A), "Digit3"},
    {0x21, 0x05, '4', '$', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x7B), "Digit4"},
    {0x22, 0x06, '5', '%', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x7C), "Digit5"},
    {0x23, 0x07, '6', '^', TYPES_TEXT, TYPES_TEXT, word(0x07, 30), ext(0x7D), "Digit6"},
    {0x24, 0x08, '7', '&', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x7E), "Digit7"},
    {0x25, 0x09, '8', '*', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x7F), "Digit8"},
    {0x26, 0x0A, '9', '(', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x80), "Digit9"},
    {0x27, 0x0B, '0', ')', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x81), "Digit0"},
    {USAGE_MINUS, 0x0C, '-', '_', TYPES_TEXT, TYPES_TEXT, word(0x0C, 31), ext(0x82), "Minus"},
    {USAGE_EQUALS, 0x0D, '=', '+', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x83), "Equal"},
    {USAGE_BACKSPACE, 0x0E, 0, 0, word(0x0E, 8), word(0x0E, 8), word(0x0E, 127), ext(0x0E),
     "Backspace"},
    {USAGE_TAB, 0x0F, 0, 0, word(0x0F, 9), ext(0x0F), ext(0x94), ext(0xA5), "Tab"},
    {0x14, 0x10, 'q', 'Q', TYPES_TEXT, TYPES_TEXT, word(0x10, 17), ext(0x10), "KeyQ"},
    {0x1A, 0x11, 'w', 'W', TYPES_TEXT, TYPES_TEXT, word(0x11, 23), ext(0x11), "KeyW"},
    {0x08, 0x12, 'e', 'E', TYPES_TEXT, TYPES_TEXT, word(0x12, 5), ext(0x12), "KeyE"},
    {0x15, 0x13, 'r', 'R', TYPES_TEXT, TYPES_TEXT, word(0x13, 18), ext(0x13), "KeyR"},
    {0x17, 0x14, 't', 'T', TYPES_TEXT, TYPES_TEXT, word(0x14, 20), ext(0x14), "KeyT"},
    {0x1C, 0x15, 'y', 'Y', TYPES_TEXT, TYPES_TEXT, word(0x15, 25), ext(0x15), "KeyY"},
    {0x18, 0x16, 'u', 'U', TYPES_TEXT, TYPES_TEXT, word(0x16, 21), ext(0x16), "KeyU"},
    {0x0C, 0x17, 'i', 'I', TYPES_TEXT, TYPES_TEXT, word(0x17, 9), ext(0x17), "KeyI"},
    {0x12, 0x18, 'o', 'O', TYPES_TEXT, TYPES_TEXT, word(0x18, 15), ext(0x18), "KeyO"},
    {0x13, 0x19, 'p', 'P', TYPES_TEXT, TYPES_TEXT, word(0x19, 16), ext(0x19), "KeyP"},
    {USAGE_LEFT_BRACKET, 0x1A, '[', '{', TYPES_TEXT, TYPES_TEXT, word(0x1A, 27), ext(0x1A),
     "BracketLeft"},
    {USAGE_RIGHT_BRACKET, 0x1B, ']', '}', TYPES_TEXT, TYPES_TEXT, word(0x1B, 29), ext(0x1B),
     "BracketRight"},
    {USAGE_ENTER, 0x1C, 0, 0, word(0x1C, 13), word(0x1C, 13), word(0x1C, 10), ext(0x1C), "Enter"},
    {0x04, 0x1E, 'a', 'A', TYPES_TEXT, TYPES_TEXT, word(0x1E, 1), ext(0x1E), "KeyA"},
    {0x16, 0x1F, 's', 'S', TYPES_TEXT, TYPES_TEXT, word(0x1F, 19), ext(0x1F), "KeyS"},
    {0x07, 0x20, 'd', 'D', TYPES_TEXT, TYPES_TEXT, word(0x20, 4), ext(0x20), "KeyD"},
    {0x09, 0x21, 'f', 'F', TYPES_TEXT, TYPES_TEXT, word(0x21, 6), ext(0x21), "KeyF"},
    {0x0A, 0x22, 'g', 'G', TYPES_TEXT, TYPES_TEXT, word(0x22, 7), ext(0x22), "KeyG"},
    {0x0B, 0x23, 'h', 'H', TYPES_TEXT, TYPES_TEXT, word(0x23, 8), ext(0x23), "KeyH"},
    {0x0D, 0x24, 'j', 'J', TYPES_TEXT, TYPES_TEXT, word(0x24, 10), ext(0x24), "KeyJ"},
    {0x0E, 0x25, 'k', 'K', TYPES_TEXT, TYPES_TEXT, word(0x25, 11), ext(0x25), "KeyK"},
    {0x0F, 0x26, 'l', 'L', TYPES_TEXT, TYPES_TEXT, word(0x26, 12), ext(0x26), "KeyL"},
    {USAGE_SEMICOLON, 0x27, ';', ':', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x27), "Semicolon"},
    {USAGE_APOSTROPHE, 0x28, '\'', '"', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x28), "Quote"},
    {USAGE_GRAVE, 0x29, '`', '~', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x29), "Backquote"},
    {USAGE_BACKSLASH, 0x2B, '\\', '|', TYPES_TEXT, TYPES_TEXT, word(0x2B, 28), ext(0x2B),
     "Backslash"},
    // Browsers name this one Backslash too.
    {USAGE_NON_US_HASH, 0x2B, 0, 0, TYPES_TEXT, TYPES_TEXT, word(0x2B, 28), ext(0x2B), nullptr},
    {0x1D, 0x2C, 'z', 'Z', TYPES_TEXT, TYPES_TEXT, word(0x2C, 26), ext(0x2C), "KeyZ"},
    {0x1B, 0x2D, 'x', 'X', TYPES_TEXT, TYPES_TEXT, word(0x2D, 24), ext(0x2D), "KeyX"},
    {0x06, 0x2E, 'c', 'C', TYPES_TEXT, TYPES_TEXT, word(0x2E, 3), ext(0x2E), "KeyC"},
    {0x19, 0x2F, 'v', 'V', TYPES_TEXT, TYPES_TEXT, word(0x2F, 22), ext(0x2F), "KeyV"},
    {0x05, 0x30, 'b', 'B', TYPES_TEXT, TYPES_TEXT, word(0x30, 2), ext(0x30), "KeyB"},
    {0x11, 0x31, 'n', 'N', TYPES_TEXT, TYPES_TEXT, word(0x31, 14), ext(0x31), "KeyN"},
    {0x10, 0x32, 'm', 'M', TYPES_TEXT, TYPES_TEXT, word(0x32, 13), ext(0x32), "KeyM"},
    {USAGE_COMMA, 0x33, ',', '<', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x33), "Comma"},
    {USAGE_PERIOD, 0x34, '.', '>', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x34), "Period"},
    {USAGE_SLASH, 0x35, '/', '?', TYPES_TEXT, TYPES_TEXT, NONE, ext(0x35), "Slash"},
    {USAGE_KP_MULTIPLY, 0x37, 0, 0, word(0x37, '*'), word(0x37, '*'), ext(0x96), ext(0x37),
     "NumpadMultiply"},
    {USAGE_SPACE, 0x39, ' ', ' ', TYPES_TEXT, TYPES_TEXT, word(0x39, ' '), word(0x39, ' '),
     "Space"},
    {0x3A, 0x3B, 0, 0, ext(0x3B), ext(0x54), ext(0x5E), ext(0x68), "F1"},
    {0x3B, 0x3C, 0, 0, ext(0x3C), ext(0x55), ext(0x5F), ext(0x69), "F2"},
    {0x3C, 0x3D, 0, 0, ext(0x3D), ext(0x56), ext(0x60), ext(0x6A), "F3"},
    {0x3D, 0x3E, 0, 0, ext(0x3E), ext(0x57), ext(0x61), ext(0x6B), "F4"},
    {0x3E, 0x3F, 0, 0, ext(0x3F), ext(0x58), ext(0x62), ext(0x6C), "F5"},
    {0x3F, 0x40, 0, 0, ext(0x40), ext(0x59), ext(0x63), ext(0x6D), "F6"},
    {0x40, 0x41, 0, 0, ext(0x41), ext(0x5A), ext(0x64), ext(0x6E), "F7"},
    {0x41, 0x42, 0, 0, ext(0x42), ext(0x5B), ext(0x65), ext(0x6F), "F8"},
    {0x42, 0x43, 0, 0, ext(0x43), ext(0x5C), ext(0x66), ext(0x70), "F9"},
    {0x43, 0x44, 0, 0, ext(0x44), ext(0x5D), ext(0x67), ext(0x71), "F10"},
    {USAGE_F11, 0x57, 0, 0, ext(0x85), ext(0x87), ext(0x89), ext(0x8B), "F11"},
    {USAGE_F12, 0x58, 0, 0, ext(0x86), ext(0x88), ext(0x8A), ext(0x8C), "F12"},
    // The keypad's digits with Alt enter a character by its code (AltEntry).
    {0x5F, 0x47, 0, 0, ext(0x47), ext(0x47), ext(0x77), NONE, "Numpad7"},
    {0x60, 0x48, 0, 0, ext(0x48), ext(0x48), ext(0x8D), NONE, "Numpad8"},
    {0x61, 0x49, 0, 0, ext(0x49), ext(0x49), ext(0x84), NONE, "Numpad9"},
    {USAGE_KP_MINUS, 0x4A, 0, 0, word(0x4A, '-'), word(0x4A, '-'), ext(0x8E), ext(0x4A),
     "NumpadSubtract"},
    {0x5C, 0x4B, 0, 0, ext(0x4B), ext(0x4B), ext(0x73), NONE, "Numpad4"},
    {USAGE_KP_5, 0x4C, 0, 0, ext(0x4C), ext(0x4C), ext(0x8F), NONE, "Numpad5"},
    {0x5E, 0x4D, 0, 0, ext(0x4D), ext(0x4D), ext(0x74), NONE, "Numpad6"},
    {USAGE_KP_PLUS, 0x4E, 0, 0, word(0x4E, '+'), word(0x4E, '+'), ext(0x90), ext(0x4E),
     "NumpadAdd"},
    {USAGE_KP_1, 0x4F, 0, 0, ext(0x4F), ext(0x4F), ext(0x75), NONE, "Numpad1"},
    {0x5A, 0x50, 0, 0, ext(0x50), ext(0x50), ext(0x91), NONE, "Numpad2"},
    {0x5B, 0x51, 0, 0, ext(0x51), ext(0x51), ext(0x76), NONE, "Numpad3"},
    {USAGE_KP_0, 0x52, 0, 0, ext(0x52), ext(0x52), ext(0x92), NONE, "Numpad0"},
    {USAGE_KP_PERIOD, 0x53, 0, 0, ext(0x53), ext(0x53), ext(0x93), NONE, "NumpadDecimal"},
    {USAGE_NON_US_BACKSLASH, 0x56, 0, 0, TYPES_TEXT, TYPES_TEXT, NONE, NONE, "IntlBackslash"},
    // The grey keys of the enhanced keyboard: Shift and NumLock leave them be.
    {USAGE_KP_ENTER, 0x1C, 0, 0, word(0x1C, 13), word(0x1C, 13), word(0x1C, 10), ext(0xA6),
     "NumpadEnter"},
    {USAGE_KP_DIVIDE, 0x35, 0, 0, word(0x35, '/'), word(0x35, '/'), ext(0x95), ext(0xA4),
     "NumpadDivide"},
    {USAGE_HOME, 0x47, 0, 0, ext(0x47), ext(0x47), ext(0x77), ext(0x97), "Home"},
    {USAGE_UP, 0x48, 0, 0, ext(0x48), ext(0x48), ext(0x8D), ext(0x98), "ArrowUp"},
    {USAGE_PAGE_UP, 0x49, 0, 0, ext(0x49), ext(0x49), ext(0x84), ext(0x99), "PageUp"},
    {USAGE_LEFT, 0x4B, 0, 0, ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B), "ArrowLeft"},
    {USAGE_RIGHT, 0x4D, 0, 0, ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D), "ArrowRight"},
    {USAGE_END, 0x4F, 0, 0, ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F), "End"},
    {USAGE_DOWN, 0x50, 0, 0, ext(0x50), ext(0x50), ext(0x91), ext(0xA0), "ArrowDown"},
    {USAGE_PAGE_DOWN, 0x51, 0, 0, ext(0x51), ext(0x51), ext(0x76), ext(0xA1), "PageDown"},
    {USAGE_INSERT, 0x52, 0, 0, ext(0x52), ext(0x52), ext(0x92), ext(0xA2), "Insert"},
    {USAGE_DELETE, 0x53, 0, 0, ext(0x53), ext(0x53), ext(0x93), ext(0xA3), "Delete"},
    // PrintScreen alone or with Shift prints the screen (the host's); with Alt
    // it is SysReq, which the BIOS keeps out of the buffer.
    {USAGE_PRINT_SCREEN, 0x37, 0, 0, NONE, NONE, ext(0x72), NONE, "PrintScreen"},
    // Keys whose work is the host's, and the modifiers.
    {USAGE_SCROLL_LOCK, 0, 0, 0, NONE, NONE, NONE, NONE, "ScrollLock"},
    {USAGE_PAUSE, 0, 0, 0, NONE, NONE, NONE, NONE, "Pause"},
    {USAGE_NUM_LOCK, 0, 0, 0, NONE, NONE, NONE, NONE, "NumLock"},
    {USAGE_CAPS_LOCK, 0, 0, 0, NONE, NONE, NONE, NONE, "CapsLock"},
    {0xE0, 0, 0, 0, NONE, NONE, NONE, NONE, "ControlLeft"},
    {0xE1, 0, 0, 0, NONE, NONE, NONE, NONE, "ShiftLeft"},
    {0xE2, 0, 0, 0, NONE, NONE, NONE, NONE, "AltLeft"},
    {0xE3, 0, 0, 0, NONE, NONE, NONE, NONE, "MetaLeft"},
    {0xE4, 0, 0, 0, NONE, NONE, NONE, NONE, "ControlRight"},
    {0xE5, 0, 0, 0, NONE, NONE, NONE, NONE, "ShiftRight"},
    {0xE6, 0, 0, 0, NONE, NONE, NONE, NONE, "AltRight"},
    {0xE7, 0, 0, 0, NONE, NONE, NONE, NONE, "MetaRight"},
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

bool isKeypadDigit(uint16_t usage) {
  return usage >= USAGE_KP_1 && usage <= USAGE_KP_0;
}

int keypadDigit(uint16_t usage) {
  return usage == USAGE_KP_0 ? 0 : 1 + (usage - USAGE_KP_1);
}

bool isModifierKey(uint16_t usage) {
  return (usage >= USAGE_LEFT_CTRL && usage <= USAGE_RIGHT_GUI) || usage == USAGE_CAPS_LOCK ||
         usage == USAGE_NUM_LOCK;
}

KeyOutcome wordKey(uint16_t code) {
  if (code == NONE) return KeyOutcome{};
  return machineKey(static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8));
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

KeyOutcome mapKey(uint16_t usage, char32_t layoutCharacter, uint8_t modifiers, bool windowKeys) {
  const bool shift = (modifiers & MOD_SHIFT) != 0;
  const bool ctrl = (modifiers & MOD_CTRL) != 0;
  const bool alt = (modifiers & MOD_ALT) != 0;
  const bool numLock = (modifiers & MOD_NUM_LOCK) != 0;

  switch (usage) {
    case USAGE_F11:
      if (windowKeys) return hostKey(HostKey::fullscreen);
      break;
    case USAGE_F12:
      if (windowKeys) return hostKey(HostKey::screenshot);
      break;
    case USAGE_ENTER:
      if (windowKeys && alt) return hostKey(HostKey::fullscreen);
      break;
    case USAGE_PRINT_SCREEN:
      if (!ctrl && !alt) return hostKey(HostKey::printScreen);
      break;
    case USAGE_SCROLL_LOCK:
    case USAGE_PAUSE:
      return hostKey(HostKey::mute);
    default:
      break;
  }

  const KeyEntry* entry = entryOf(usage);
  if (entry == nullptr) {
    // A key the PC lacks types its text; with Ctrl a letter is still a letter.
    if (alt) return KeyOutcome{};
    if (ctrl) {
      if (layoutCharacter >= U'a' && layoutCharacter <= U'z')
        return machineKey(static_cast<uint8_t>(layoutCharacter - U'a' + 1), 0);
      return KeyOutcome{};
    }
    return textKey(0);
  }
  if (isModifierKey(usage)) return KeyOutcome{};
  if (isKeypadDigit(usage) && alt) {
    KeyOutcome outcome;
    outcome.altDigit = static_cast<int8_t>(keypadDigit(usage));
    return outcome;
  }
  if (entry->normal != TYPES_TEXT) {
    if (alt) return wordKey(entry->alt);
    if (ctrl) return wordKey(entry->ctrl);
    // The keypad types its digits with NumLock on; Shift turns NumLock round
    // for the moment, as on the PC.
    if ((isKeypadDigit(usage) || usage == USAGE_KP_PERIOD) && numLock != shift) {
      const char digit =
          usage == USAGE_KP_PERIOD ? '.' : static_cast<char>('0' + keypadDigit(usage));
      return machineKey(static_cast<uint8_t>(digit), entry->scanCode);
    }
    return wordKey(shift ? entry->shift : entry->normal);
  }
  // A character made with a third-level shift is typed text, whatever else is held.
  if ((modifiers & MOD_ALT_GR) != 0) return textKey(entry->scanCode);
  if (alt) return wordKey(entry->alt);
  if (ctrl) {
    // A letter by the layout: Ctrl+A is Ctrl+A wherever the layout has A. A
    // layout without Latin letters keeps the key's US letter.
    int letter = -1;
    if (layoutCharacter >= U'a' && layoutCharacter <= U'z') {
      letter = static_cast<int>(layoutCharacter - U'a');
    } else if (layoutCharacter >= U'A' && layoutCharacter <= U'Z') {
      letter = static_cast<int>(layoutCharacter - U'A');
    }
    if (letter >= 0) return machineKey(static_cast<uint8_t>(letter + 1), entry->scanCode);
    return wordKey(entry->ctrl);
  }
  return textKey(entry->scanCode);
}

void AltEntry::press(const KeyOutcome& outcome, uint16_t usage) {
  if (outcome.altDigit >= 0) {
    code_ = static_cast<uint8_t>(code_ * 10 + outcome.altDigit);
  } else if (!isModifierKey(usage)) {
    code_ = 0;
  }
}

KeyOutcome AltEntry::altReleased() {
  const uint8_t code = code_;
  code_ = 0;
  // The BIOS enters no character of code 0.
  if (code == 0) return KeyOutcome{};
  return machineKey(code, 0);
}

int textToCodePage437(const char* utf8, uint8_t* out, int capacity) {
  int count = 0;
  while (*utf8 != 0 && count < capacity) {
    const char32_t codePoint = nextCodePoint(utf8);
    if (codePoint == BROKEN_UTF8) continue;
    const int code = codePage437Of(codePoint);
    if (code >= 0) out[count++] = static_cast<uint8_t>(code);
  }
  return count;
}

char32_t nextCodePoint(const char*& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  char32_t codePoint = 0;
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
    ++text;
    return BROKEN_UTF8;
  }
  // The continuation bytes that are there are passed over with the first.
  int taken = 1;
  while (taken < length && (p[taken] & 0xC0) == 0x80) {
    codePoint = (codePoint << 6) | (p[taken] & 0x3Fu);
    ++taken;
  }
  text += taken;
  return taken < length ? BROKEN_UTF8 : codePoint;
}

int codePage437Of(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return -1;
  // Code 0 draws as a blank but types nothing.
  for (int code = 1; code < 256; ++code) {
    if (CP437_UNICODE[code] == codePoint) return code;
  }
  return -1;
}

}  // namespace hosts
