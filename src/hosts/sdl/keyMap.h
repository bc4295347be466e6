// The desktop keyboard as the PC keyboard hands it to DOS: each SDL key press
// becomes a character and scan code for the BIOS, a host command, or nothing.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace desktop {

// Keys the window keeps for itself; the program never sees them.
enum class HostKey { none, fullscreen, screenshot, printScreen, mute };

struct KeyOutcome {
  bool toMachine = false;  // press (character, scanCode) into the BIOS buffer now
  uint8_t character = 0;
  uint8_t scanCode = 0;
  // The character comes with the text input that follows this key press; it
  // then goes in with this key's scan code.
  bool takesText = false;
  HostKey host = HostKey::none;
};

// `mod` is the SDL modifier state of the press (Shift, Ctrl, Alt, NumLock).
KeyOutcome mapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

// The PC keyboard's scan code for the key at this position (US layout), 0 for
// a key the PC keyboard does not have.
uint8_t pcScanCode(SDL_Scancode scancode);

// Typed text (UTF-8) as code page 437 characters; characters the PC cannot show
// and control characters are left out. Returns how many were written.
int textToCodePage437(const char* utf8, uint8_t* out, int capacity);

}  // namespace desktop
