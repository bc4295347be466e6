// The machine's host on the desktop: the shared pacing against the real
// clock, with SDL's events for the world, the window for the picture and the
// sound card for the speaker.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "hosts/shared/pacedHost.h"

namespace desktop {

// The mouse driver's button bits from SDL's button mask.
uint16_t pointerButtons(uint32_t sdlButtonMask);

class DesktopHost : public hosts::PacedHost {
 public:
  void speaker(const pc::SpeakerEvent& event) override;

  // The file a replay came from, for its messages.
  std::string replayName;

 protected:
  void pumpEvents() override;
  bool waitForWorld(int64_t until) override;
  void present() override;
  bool pictureWanted() override { return windowDirty_; }
  void checked(const hosts::Step& step, const std::string& difference) override;

 private:
  // False when the events after this one must wait for the program.
  bool handle(const SDL_Event& event);
  void keyDown(const SDL_KeyboardEvent& key);
  void text(const char* utf8);
  void mouse(int x, int y);

  bool windowDirty_ = false;
  bool textWanted_ = false;
  uint8_t textScanCode_ = 0;
  bool mouseSeen_ = false;
  int mouseWindowX_ = 0;
  int mouseWindowY_ = 0;
  int mouseMode_ = -1;
  bool pointerHidden_ = false;
  uint32_t buttons_ = 0;  // SDL's button mask, as the events tell it
};

}  // namespace desktop
