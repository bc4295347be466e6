#include "hosts/shared/sessionRecorder.h"

#include <cerrno>
#include <cstring>

#include "hosts/shared/files.h"
#include "hosts/shared/folders.h"
#include "hosts/shared/stateLine.h"

namespace hosts {

SessionRecorder::~SessionRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, const pc::MachineConfig& config,
                           std::string& error) {
  path_ = path;
  partPath_ = path + ".part";
  // The finished recording is renamed over the name: only a regular file may hold it.
  const std::string kind = notARegularFile(path);
  if (!kind.empty()) {
    error = "cannot record to " + printablePath(path) + ": it is " + kind;
    return false;
  }
  // A .part file already there may be the only copy of a session that did not
  // end well: it is kept, and this recording is refused.
  bool taken = false;
  std::string reason;
  file_ = createFile(partPath_, taken, reason);
  if (taken) {
    error = "cannot record to " + printablePath(path) + ": " + printablePath(partPath_) +
            " is there already (left by a session that did not end?); move it away first";
    return false;
  }
  if (file_ == nullptr) {
    error = "cannot write " + printablePath(partPath_) + ": " + reason;
    return false;
  }
  put("# A KORVELAN session: replay it with korvelan --replay FILE or korvelan-headless FILE");
  put("time-of-day " + clockWord(config.timeOfDayClocks));
  put(std::string("retrace ") + (config.retracePresent ? "on" : "off"));
  put(std::string("mouse ") + (config.mousePresent ? "on" : "off"));
  return true;
}

// Each line goes out at once, so that a session that ends badly still leaves
// its recording under the temporary name.
void SessionRecorder::line(int64_t clock, const std::string& text) {
  if (file_ == nullptr) return;
  put(clockWord(clock) + " " + text);
}

void SessionRecorder::put(const std::string& whole) {
  if ((std::fputs(whole.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 ||
       std::fflush(file_) != 0) &&
      failure_ == 0)
    failure_ = errno;
  if (streamLine) streamLine(whole);
}

// A check is taken just as an input has entered: a replay enters the same
// input at the same machine time and looks at once, so both machines are
// looked at in the same place of their run; between inputs the machine only
// goes on as the input before decided.
void SessionRecorder::entered(int64_t clock) {
  lastInputClock_ = clock;
  lastInputState_ = stateLine();
  if (checkInterval <= 0) return;
  const size_t board = lastInputState_.find(",\"board\"");
  const std::string played = board == std::string::npos ? "" : lastInputState_.substr(board);
  if (played == checkedBoard_ && clock - lastCheckClock_ < checkInterval) return;
  checkedBoard_ = played;
  lastCheckClock_ = clock;
  line(clock, "check " + lastInputState_);
}

void SessionRecorder::key(int64_t clock, const KeyCode& key) {
  if (file_ == nullptr) return;
  line(clock, "key " + keyWord(key, numLock_));
  entered(clock);
}

void SessionRecorder::numLock(int64_t clock, bool on) {
  if (on == numLock_) return;
  numLock_ = on;
  line(clock, on ? "numlock on" : "numlock off");
}

void SessionRecorder::mouse(int64_t clock, int16_t x, int16_t y, uint16_t buttons) {
  if (file_ == nullptr) return;
  if (mouseSeen_ && x == mouseX_ && y == mouseY_ && buttons == mouseButtons_) return;
  mouseSeen_ = true;
  mouseX_ = x;
  mouseY_ = y;
  mouseButtons_ = buttons;
  line(clock,
       "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons));
  entered(clock);
}

void SessionRecorder::discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(partPath_.c_str());
}

bool SessionRecorder::finish(int64_t endClock, std::string& error) {
  if (file_ == nullptr) return true;
  // A session without input has nothing of its own to check.
  if (lastInputClock_ >= 0) line(lastInputClock_, "check " + lastInputState_);
  line(endClock, "end");
  // On the disk before it takes its name, so that the name never leads to a
  // recording cut short by a crash of the machine.
  std::string reason;
  if (std::fflush(file_) != 0 && failure_ == 0) failure_ = errno;
  const bool synced = failure_ != 0 || syncFile(file_, reason);
  if (std::fclose(file_) != 0 && failure_ == 0) failure_ = errno;
  file_ = nullptr;
  if (failure_ != 0 || !synced) {
    error = "cannot write " + printablePath(partPath_) + ": " +
            (failure_ != 0 ? std::strerror(failure_) : reason);
    return false;
  }
  if (!renameOver(partPath_, path_, reason)) {
    error =
        "cannot rename " + printablePath(partPath_) + " to " + printablePath(path_) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace hosts
