// The machine's host in a web page: the shared pacing against the browser's
// monotonic clock, with the page's events for the world, its canvas for the
// picture and Web Audio for the speaker. Where the machine waits, the program
// yields to the browser until the wait is over or an event arrives.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/shared/followMargin.h"
#include "hosts/shared/guestInput.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/pcKeyboard.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/sharpScaler.h"
#include "hosts/shared/streamReach.h"

namespace web {

class WebHost : public hosts::PacedHost {
 public:
  // Puts the followed stream's waiting lines on the machine's agenda.
  void takeStream();
  WebHost();
  void speaker(const pc::SpeakerEvent& event) override;

  // Where the session is recorded, and whether it still is.
  std::string recordingPath;

  // A page opened by a link follows the stream of the session's host: the
  // machine is switched on as the stream's header says, which this waits for.
  bool following() const { return following_; }
  pc::MachineConfig awaitStreamHeader();

 protected:
  void pumpEvents() override;
  bool waitForWorld(int64_t until) override;
  void present() override;
  bool pictureWanted() override { return canvasDirty_; }
  // The browser shows a picture at its next frame; the page wakes the wait
  // once it has drawn the one before.
  bool displayReady() override;
  hosts::Rect picturePlace() override;
  void hideHostPointer(bool hidden) override;
  void breathe() override;
  void caughtUp() override;
  bool admitPointer(int16_t x, int16_t y, uint16_t buttons) override;
  void checked(const hosts::Step& step, const std::string& miss) override;
  void waitsAt(int64_t clock) override;

 private:
  // False when the events after this one must wait for the program.
  bool handle(const int* event, const char* code);
  void keyDown(const int* event, const char* code);
  void keyUp(const int* event, const char* code);
  void readScreenText();
  void saveRecording();
  void typed(char32_t character);
  void announce();
  void showFrameRows(const pc::Frame& frame, int fromRow, int rowCount, const hosts::Rect& area);
  // A key of the page's own: the host's to judge while following its stream.
  void typeKey(uint8_t character, uint8_t scanCode);
  // Online sessions: the stream followed, the guest's requests entered.
  void takeGuestInputs();
  void stopFollowing();
  // The host's word that every line before `clock` has come.
  void takeReach(const char* argument);
  void setHosting(bool on);
  void sendInputKey(uint8_t character, uint8_t scanCode);
  // The host's own input under the seat rules (everything, while not hosting).
  bool admitted(hosts::InputKind kind);

  bool following_ = false;
  bool hosting_ = false;
  int role_ = 0;
  hosts::ScriptReader stream_;
  hosts::GuestInput guestInput_;
  // How far the follower's machine keeps behind the stream's newest line:
  // the network's delay is already behind it, so this is only room for the
  // delay's changes from line to line, and a guest's own key shows this much
  // later. The least is small because a host page keeps its machine to its
  // clock: what is left is the timers' own slack on the two pages.
  hosts::FollowMargin margin_{10 * hosts::CLOCKS_PER_MILLISECOND};
  hosts::ReachTeller reachTeller_;
  uint16_t hostHeld_ = 0;     // the host's own buttons as they last entered
  uint16_t sentButtons_ = 0;  // a guest's buttons as last sent to the host

  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  bool canvasDirty_ = false;
  bool framesScaledByPage_ = false;
  bool textPending_ = false;
  int64_t nextTextRead_ = 0;
  hosts::AltEntry altEntry_;
};

}  // namespace web
