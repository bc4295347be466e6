// The machine held to the real clock, for the hosts a person plays on. Machine
// time advances by the cost of each request, as on every host; this host only
// paces it: where the machine runs ahead of the real clock it waits, where the
// program polls and nothing can change yet it sleeps until that time, and
// where the real clock has run ahead the machine catches up. What the world
// sends enters the machine at a request boundary, at the machine time it
// arrived, and can be recorded; what it sends that enters nothing moves no
// machine time, so the machine keeps the times a replay has. A recording
// plays back at the machine times it was made at. The picture goes out once
// a frame, as soon as the program has drawn what that frame's retrace asked
// of it.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/shared/agenda.h"
#include "hosts/shared/script.h"
#include "hosts/shared/sessionRecorder.h"
#include "pc/host.h"

namespace hosts {

class PacedHost : public pc::Host {
 public:
  void request(int64_t clocks) override;
  void idle(int64_t clock) override;

  // The machine is on: the real clock starts from its time.
  void start();

  // The world's input, entering the machine now. While a replay still has
  // input to give, the world's keys and mouse are left out.
  void enterKey(uint8_t character, uint8_t scanCode);
  void enterMouse(int16_t x, int16_t y, uint16_t buttons);
  void noteNumLock(bool on);

  // Plays the keys, mouse changes and checks of a recording at their times;
  // false with the line and reason in `error` for a line a window cannot play.
  bool replay(const Script& script, ScriptError& error);
  bool replaying() const { return replayInputs_ > 0; }

  // Writes what enters the machine, when set.
  SessionRecorder* recorder = nullptr;

 protected:
  // Takes what the world has sent (entering it through enterKey and
  // enterMouse); may throw pc::PowerOff.
  virtual void pumpEvents() = 0;
  // Sleeps until the real clock reaches `until` or something arrives from the
  // world; true when something did.
  virtual bool waitForWorld(int64_t until) = 0;
  // Shows the machine's frame now.
  virtual void present() = 0;
  // True when the host's picture must be drawn again though the frame is unchanged.
  virtual bool pictureWanted() { return false; }
  // A replay's check: `difference` is empty when the state was as recorded.
  virtual void checked(const Step& step, const std::string& difference) = 0;

 private:
  void pumpIfDue(int64_t real);
  // Gives up catching up after a stall, so the machine does not race: `due`
  // is the machine time the program may have reached by now.
  void keepUp(int64_t real, int64_t due);
  void presentIfDue(bool waiting);
  // The same for the picture of `frame`, which may be later than the
  // machine's own while nothing the program sees can change.
  void presentIfDue(bool waiting, int64_t frame);
  // The real clock at which a picture drawn since the last one shown may go
  // out; INT64_MAX when nothing waits to be shown.
  int64_t nextPictureDue();
  void waitFor(int64_t clock);
  // Input is entering: during a wait, the machine's time moves to its arrival.
  void arrive();
  void keepMouse(int16_t x, int16_t y, uint16_t buttons);

  Agenda agenda_;
  Script replayed_;
  int replayInputs_ = 0;
  int64_t nextPump_ = 0;
  int64_t presentedFrame_ = -1;
  int64_t waitedFrame_ = -1;  // the last frame in which the program waited
  int64_t nextPresent_ = 0;   // real clock before which no picture goes out
  int64_t arrival_ = -1;      // while a wait takes what arrived: the machine time it arrived at
  bool entered_ = false;      // input entered since the wait took what arrived
  bool mouseEntered_ = false;
  int16_t mouseX_ = 0;  // the mouse as it last entered the machine
  int16_t mouseY_ = 0;
  uint16_t mouseButtons_ = 0;
};

}  // namespace hosts
