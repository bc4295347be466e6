// The machine's host on the desktop: the shared pacing against the real
// clock, with SDL's events for the world, the window for the picture and the
// sound card for the speaker.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "hosts/sdl/desktopOnline.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/pcKeyboard.h"

namespace desktop {

// The mouse driver's button bits from SDL's button mask.
uint16_t pointerButtons(uint32_t sdlButtonMask);

// A key pressed with the right Alt key typed `utf8`: true when that is a
// character of the layout's third level (AltGr+Q typing "@" on a German
// layout), false when it is the key's own character, as a right Alt key that
// is a real Alt gives it.
bool typedOnThirdLevel(const char* utf8, char32_t layoutCharacter);

class DesktopHost : public hosts::PacedHost {
 public:
  void speaker(const pc::SpeakerEvent& event) override;

  // Where screenshots and text pages go.
  std::string picturesFolder = ".";
  // The online session this machine takes part in, when there is one.
  Online* online = nullptr;

 protected:
  void pumpEvents() override;
  bool waitForWorld(int64_t until) override;
  void present() override;
  bool pictureWanted() override { return windowDirty_; }
  bool admitPointer(int16_t x, int16_t y, uint16_t buttons) override;
  void checked(const hosts::Step& step, const std::string& miss) override;
  void waitsAt(int64_t clock) override;
  hosts::Rect picturePlace() override;
  void hideHostPointer(bool hidden) override;

 private:
  // False when the events after this one must wait for the program.
  bool handle(const SDL_Event& event);
  void keyDown(const SDL_KeyboardEvent& key);
  void keyUp(const SDL_KeyboardEvent& key);
  void text(const char* utf8);
  // The key pressed with the right Alt key had no typed text: it is an Alt key.
  void rightAltKey();
  void typeKey(uint8_t character, uint8_t scanCode);
  void screenshot();
  void savePageText();

  bool windowDirty_ = false;
  // The last event was a key press: a text now is that key's.
  bool keyJustPressed_ = false;
  bool textWanted_ = false;
  uint8_t textScanCode_ = 0;
  // A key pressed with the right Alt key waits for the text it types, to
  // tell AltGr from Alt; `rightAltOutcome_` is what it gives as an Alt key.
  bool rightAltPending_ = false;
  hosts::KeyOutcome rightAltOutcome_;
  char32_t rightAltCharacter_ = 0;
  hosts::AltEntry altEntry_;
  uint32_t buttons_ = 0;         // SDL's button mask, as the events tell it
  uint16_t heldButtons_ = 0;     // the buttons as they last entered the machine
  uint32_t ignoredButtons_ = 0;  // pressed outside the picture: they do nothing
};

}  // namespace desktop
