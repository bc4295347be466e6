// A session written down as it enters the machine: how the machine was
// switched on, then every key, NumLock change and mouse change at its exact
// machine time, and at the end a check of the state the machine was in as
// its last input entered and the time the session ended, all as a script
// that the headless runner and the window play back exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "hosts/shared/script.h"
#include "pc/host.h"

namespace hosts {

class SessionRecorder {
 public:
  ~SessionRecorder();
  // Starts the recording. It is written under a temporary name beside `path`
  // and takes its name at finish(); false with the system's reason in `error`.
  bool open(const std::string& path, const pc::MachineConfig& config, std::string& error);
  bool active() const { return file_ != nullptr; }

  // Every line as it is written, without its line end, from the header on:
  // an online session streams them to the other participants.
  std::function<void(const std::string&)> streamLine;
  // Machine time between state checks written beside the input: 0 writes
  // none but the end's. A check also follows the first input after a move.
  int64_t checkInterval = 0;

  // A key or a mouse change that has just entered the machine: the machine
  // as it is now is what the end check will hold, should this be the last.
  void key(int64_t clock, const KeyCode& key);
  void mouse(int64_t clock, int16_t x, int16_t y, uint16_t buttons);
  // The keyboard's NumLock as the host sees it; names the keys that follow.
  void numLock(int64_t clock, bool on);
  // The machine as the last input left it, and that input's time (-1 before
  // any): what the end check holds, which a follower of the stream meets
  // after the moment has passed.
  const std::string& lastInputState() const { return lastInputState_; }
  int64_t lastInputClock() const { return lastInputClock_; }
  // A session that never started: the temporary file goes again.
  void discard();
  // Ends the recording at `endClock`, the machine time the session stopped
  // at, and gives the file its name. The check is the machine as the last
  // input left it: whatever ended the session (the program's own end, a
  // closed window, a signal, a save in the middle of a game), a replay
  // reaches that moment exactly, since it enters the same input at the same
  // time and looks at once, before the program has taken another step.
  bool finish(int64_t endClock, std::string& error);

 private:
  void line(int64_t clock, const std::string& text);
  void put(const std::string& whole);
  void entered(int64_t clock);

  FILE* file_ = nullptr;
  std::string path_;
  std::string partPath_;
  bool numLock_ = true;  // as the script reader has it at power-on
  bool mouseSeen_ = false;
  int16_t mouseX_ = 0;
  int16_t mouseY_ = 0;
  uint16_t mouseButtons_ = 0;
  int64_t lastInputClock_ = -1;  // -1 while no input has entered
  std::string lastInputState_;
  int64_t lastCheckClock_ = 0;
  std::string checkedBoard_;  // the board as the last check had it
  int failure_ = 0;           // the first write error, 0 while all is well
};

}  // namespace hosts
