// The machine held to the real clock, for the hosts a person plays on. Machine
// time advances by the cost of each request, as on every host; this host only
// paces it: where the machine runs ahead of the real clock it waits, where the
// program polls and nothing can change yet it sleeps until that time (unless
// that is less than a display frame away: then it runs on), and where the
// real clock has run ahead the machine catches up. What the world
// sends enters the machine at a request boundary, at the machine time it
// arrived, and can be recorded; what it sends that enters nothing moves no
// machine time, so the machine keeps the times a replay has. A recording
// plays back at the machine times it was made at. The picture goes out once
// a frame, as soon as the program has drawn what that frame's retrace asked
// of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "hosts/shared/agenda.h"
#include "hosts/shared/pictureLayout.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/script.h"
#include "hosts/shared/session.h"
#include "hosts/shared/sessionRecorder.h"
#include "pc/host.h"

namespace hosts {

class PacedHost : public pc::Host {
 public:
  PacedHost();
  PacedHost(const PacedHost&) = delete;
  PacedHost& operator=(const PacedHost&) = delete;

  void request(int64_t clocks) override;
  void idle(int64_t clock) override;

  // The machine is on: the real clock starts from its time.
  void start();

  // The world's input, entering the machine now. While a replay still has
  // input to give, the world's keys and mouse are left out. A change of the
  // mouse's buttons waits until the program has read the one before, so that
  // a click quicker than the program's polling still counts.
  void enterKey(uint8_t character, uint8_t scanCode);
  void enterMouse(int16_t x, int16_t y, uint16_t buttons);
  void noteNumLock(bool on);

  // Plays the keys, mouse changes and checks of a recording at their times;
  // false with the line and reason in `error` for a line a window cannot play.
  // Each check's outcome goes to standard error.
  bool replay(const Script& script, ScriptError& error);
  bool replaying() const { return session_.inputsLeft() > 0; }
  // The recording's name, in its printable form, for the checks' messages to
  // begin with; empty leaves it out.
  std::string replayName;
  // The replay runs as fast as the machine can, with no picture and no sound,
  // until its last input; then the real clock takes up from there.
  bool hurry = false;
  bool hurrying() const { return hurry && replaying(); }
  // Plays one more step of a recording that arrives while the machine runs
  // (an online session's stream); false with the reason for one it cannot.
  // A step for a moment the machine has passed is told on standard error,
  // but the check beside the last input, which a host writes after that
  // moment when its session ends, is met against the state that input
  // entered into.
  bool follow(const Step& step, std::string& message);
  // The real clock now stands for machine time `clock`: a stream's follower
  // keeps a little behind its leader. Far behind, the machine runs as fast as
  // it can until it gets there.
  void holdTo(int64_t clock);
  // Every line of the stream up to `clock` has come: the machine may run on
  // to there at once, whatever the real clock says, and waits there for the
  // real clock or a later word.
  void mayRunTo(int64_t clock) {
    followed_ = true;
    reach_ = std::max(reach_, clock);
  }
  // The machine's time goes no further than `clock` (INT64_MAX: no limit),
  // whatever the real clock does: a follower whose stream has stopped coming
  // waits there for it, looking at the world meanwhile.
  void stopAt(int64_t clock) { stopAt_ = clock; }

  // Writes what enters the machine, when set.
  SessionRecorder* recorder = nullptr;
  // A machine whose times others follow live (an online session's host)
  // catches up after a stall of up to this much instead of letting its clock
  // go: its inputs then keep to the clock the followers keep to. 0 keeps the
  // ordinary limit.
  int64_t leaderCatchUp = 0;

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
  // False while the host's display has not yet shown the picture before (a
  // browser between its frames): a new one then waits, so that a mark drawn
  // and blinked away at once is still seen. The host's wait wakes as soon as
  // the display is ready, and the waiting picture goes out then.
  virtual bool displayReady() { return true; }

  // The world's pointer at (x, y) on the host's surface, with the mouse
  // driver's button bits: it enters as the video mode's pointer position,
  // held to the picture's edge where it lies beside the picture, and enters
  // again when a new mode brings a new pointer range.
  void pointerAt(int x, int y, uint16_t buttons);
  // The pointer has left the host's surface, where the host's own pointer shows.
  void pointerLeft();
  // Where the picture lies on the host's surface, in the pointer's units.
  virtual Rect picturePlace() = 0;
  // Over the picture the machine draws its own pointer and the host's is
  // hidden; beside it the host's shows.
  virtual void hideHostPointer(bool hidden) = 0;
  // The world's pointer as it would enter; false keeps it out.
  virtual bool admitPointer(int16_t, int16_t, uint16_t) { return true; }
  // How a replay's check went: `miss` is empty when the state was as
  // recorded. Standard error is told.
  virtual void checked(const Step& step, const std::string& miss);
  // True while a wait takes what arrived: the program has done all it was
  // asked and polls for more.
  bool waiting() const { return arrival_ >= 0; }
  // The program waits at `clock` for the world: every input before that
  // moment has entered, and what comes now enters after it (an online
  // session's host tells its followers).
  virtual void waitsAt(int64_t) {}
  // While hurrying: a moment for the world (the host stays responsive).
  virtual void breathe() {}
  // A hurried replay has caught up: the machine runs at real speed again.
  virtual void caughtUp() {}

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
  // The real clock, or the reach of a follower told it may run further.
  int64_t pacedClock() const { return std::max(realClock(), reach_); }
  void waitFor(int64_t clock);
  void waitWhileStopped();
  // Input is entering: during a wait, the machine's time moves to its arrival.
  void arrive();
  // Takes what the world has sent during a wait of the program, entering at
  // machine time `at` (entered_ tells whether anything did).
  void pumpArrivals(int64_t at);
  void keepMouse(int16_t x, int16_t y, uint16_t buttons);
  // Runs a hurried replay on; false once it has caught up.
  bool hurried();
  struct MouseState {
    int16_t x;
    int16_t y;
    uint16_t buttons;
  };
  void setMouse(const MouseState& state);
  bool buttonsSeen() const;
  // Lets in the held mouse changes the program is ready for; true when one went in.
  bool letHeldMouseIn();

  Agenda agenda_;
  Session session_{agenda_};
  int64_t catchUpTo_ = 0;  // the machine races, not paced, until this time
  int64_t stopAt_ = INT64_MAX;
  int64_t reach_ = 0;  // a follower may run to here before the real clock says
  int64_t lead_ = 0;   // the end of the last short wait, run on to at once
  bool followed_ = false;
  int64_t followedInputClock_ = -1;  // the last followed input's time, and the state it left
  std::string followedInputState_;
  int64_t nextPump_ = 0;
  int64_t presentedFrame_ = -1;
  int64_t waitedFrame_ = -1;  // the last frame in which the program waited
  int64_t nextPresent_ = 0;   // real clock before which no picture goes out
  bool pictureHeld_ = false;  // a picture waits for the display to be ready
  bool pointerSeen_ = false;
  int pointerX_ = 0;  // the world's pointer as last given, on the host's surface
  int pointerY_ = 0;
  uint16_t pointerButtons_ = 0;
  pc::VideoMode pointerMode_ = pc::TEXT_MODE;  // the mode whose pointer range it entered in
  bool hostPointerHidden_ = false;
  int64_t arrival_ = -1;  // while a wait takes what arrived: the machine time it arrived at
  bool entered_ = false;  // input entered since the wait took what arrived
  bool mouseEntered_ = false;
  int16_t mouseX_ = 0;  // the mouse as it last entered the machine
  int16_t mouseY_ = 0;
  uint16_t mouseButtons_ = 0;
  std::vector<MouseState> heldMouse_;  // waiting for the program to read the change before
  uint32_t readsAtButtons_ = 0;        // the driver's reads when the buttons last changed
  int64_t buttonsChangedAt_ = std::numeric_limits<int64_t>::min() / 2;
};

}  // namespace hosts
