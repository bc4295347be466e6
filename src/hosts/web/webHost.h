// The machine's host in a web page: the shared pacing against the browser's
// monotonic clock, with the page's events for the world, its canvas for the
// picture and Web Audio for the speaker. Where the machine waits, the program
// yields to the browser until the wait is over or an event arrives.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/shared/pacedHost.h"
#include "hosts/shared/pcKeyboard.h"

namespace web {

class WebHost : public hosts::PacedHost {
 public:
  WebHost();
  void speaker(const pc::SpeakerEvent& event) override;

  // Where the session is recorded, and whether it still is.
  std::string recordingPath;

 protected:
  void pumpEvents() override;
  bool waitForWorld(int64_t until) override;
  void present() override;
  bool pictureWanted() override { return canvasDirty_; }
  hosts::Rect picturePlace() override;
  void hideHostPointer(bool hidden) override;
  void breathe() override;
  void caughtUp() override;

 private:
  // False when the events after this one must wait for the program.
  bool handle(const int* event, const char* code);
  void keyDown(const int* event, const char* code);
  void keyUp(const int* event, const char* code);
  void readScreenText();
  void saveRecording();
  void typed(char32_t character);
  void announce();

  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  bool canvasDirty_ = false;
  bool textPending_ = false;
  int64_t nextTextRead_ = 0;
  hosts::AltEntry altEntry_;
};

}  // namespace web
