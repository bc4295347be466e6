// The machine's host on the desktop: machine time from the real clock, the
// window redrawn at the retraces when the picture changed, sleep while the
// program only waits, and the desktop's keys, mouse and sound.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "pc/host.h"

namespace desktop {

class DesktopHost : public pc::Host {
 public:
  void request(int64_t clocks) override;
  void idle(int64_t clock) override;
  void speaker(const pc::SpeakerEvent& event) override;

  // The window is showing, the real clock runs and the machine is on.
  void start();

 private:
  void setMachineTime(int64_t real);
  void pumpEvents();
  // False when the events after this one must wait for the program.
  bool handle(const SDL_Event& event);
  void keyDown(const SDL_KeyboardEvent& key);
  void text(const char* utf8);
  void mouse(int x, int y);
  // Shows the frame once per retrace period, for the period `clock` lies in.
  void presentIfDue(int64_t clock);

  // How far the machine runs behind the real clock: the oversleep of the last
  // wake-up and the drawing since, so that a wait for a retrace ends exactly
  // at the retrace and a tone lasts its frames.
  int64_t lag_ = 0;
  int64_t nextPump_ = 0;
  int64_t presentedFrame_ = -1;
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
