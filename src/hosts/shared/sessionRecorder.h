// A session written down as it enters the machine: how the machine was
// switched on, then every key, NumLock change and mouse change at its exact
// machine time, and at the end a check of the state the session left, all as
// a script that the headless runner and the window play back exactly.
#pragma once

#include <cstdint>
#include <cstdio>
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

  void key(int64_t clock, const KeyCode& key);
  // The keyboard's NumLock as the host sees it; names the keys that follow.
  void numLock(int64_t clock, bool on);
  void mouse(int64_t clock, int16_t x, int16_t y, uint16_t buttons);
  // A session that never started: the temporary file goes again.
  void discard();
  // Ends the recording with the state the session left, and gives the file its name.
  bool finish(int64_t clock, const std::string& state, std::string& error);

 private:
  void line(int64_t clock, const std::string& text);

  FILE* file_ = nullptr;
  std::string path_;
  std::string partPath_;
  bool numLock_ = true;  // as the script reader has it at power-on
  bool mouseSeen_ = false;
  int16_t mouseX_ = 0;
  int16_t mouseY_ = 0;
  uint16_t mouseButtons_ = 0;
  int failure_ = 0;  // the first write error, 0 while all is well
};

}  // namespace hosts
