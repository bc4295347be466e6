// A session played on a host: the steps of a script or a recording, each put
// on the host's agenda as it comes, the whole script before the run or a line
// at a time while the machine runs, as a session streamed live brings them.
// At its time a step's keys or mouse change enter the machine and a check
// compares the machine's state line with the recorded one; the host decides
// what a dump and a check's outcome do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hosts/shared/agenda.h"
#include "hosts/shared/script.h"

namespace hosts {

class Session {
 public:
  explicit Session(Agenda& agenda) : agenda_(agenda) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A `shot`, `text`, `vram` or `state` step at its time. A host that leaves
  // this unset writes no files, and a session with such a step is refused.
  std::function<void(const Step&)> output;
  // A check at its time: `miss` is empty when the machine's state was as
  // recorded, else "line N: the program took another course than recorded
  // (what differs)".
  std::function<void(const Step&, const std::string& miss)> checked;
  // A step's keys or mouse change have entered the machine, when set (a
  // replay that is itself recorded writes them down).
  std::function<void(const Step&)> entered;

  // Plays every step of `script`, or, where the host cannot play one, none
  // of them: false with its line and the reason in `error`.
  bool play(const Script& script, ScriptError& error);
  // Plays one more step, later than or as late as those before it (as the
  // script reader gives them), also while the machine runs; false with the
  // reason in `message` for a step the host cannot play.
  bool add(const Step& step, std::string& message);

  // Keys and mouse changes still to enter the machine.
  int inputsLeft() const { return inputsLeft_; }
  // The time of the last step so far; 0 before the first.
  int64_t lastClock() const { return lastClock_; }
  // The session's `end` has come in.
  bool ended() const { return ended_; }

 private:
  std::string refusal(const Step& step) const;
  void enter(const Step& step);
  void check(const Step& step);

  Agenda& agenda_;
  int inputsLeft_ = 0;
  int64_t lastClock_ = 0;
  bool ended_ = false;
};

}  // namespace hosts
