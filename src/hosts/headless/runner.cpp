/*
 * Connects a parsed script to the headless host and collects what the run produces. prepareOutputs
 * tests the dump targets before the run, then scheduleScript hands the steps to a session whose
 * callbacks write dumps and state lines as they fall due. A failed dump, a missed check or a board
 * fault stores its text in RunOutputs::failure and throws pc::PowerOff, so the caller must read
 * that text to tell a failed run from a finished one. The speaker log goes its own way through
 * open, add and finish.
 */
#include "hosts/headless/runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hosts/shared/files.h"
#include "hosts/shared/png.h"
#include "hosts/shared/stateLine.h"
#include "rules/boardCheck.h"

namespace headless {

namespace {

// Must agree with dump(): a kind missing here would skip the test in prepareOutputs and first fail
// in mid-run.
bool isDump(StepKind kind) {
  return kind == StepKind::Shot || kind == StepKind::Text || kind == StepKind::Vram;
}

// The dump's path as messages name it.
std::string shownPath(const RunOutputs& outputs, const std::string& file) {
  // For messages alone; the writes themselves go through the open folder and the bare file name.
  return (std::filesystem::path(outputs.directory) / file).string();
}

// A negative folder means not open yet. After a failure it stays negative, so a later call tries
// again.
bool openFolder(RunOutputs& outputs, std::string& error) {
  if (outputs.folder >= 0) return true;
  outputs.folder = hosts::openOutputFolder(outputs.directory, true, error);
  return outputs.folder >= 0;
}

// Writes one dump inside the output folder, made whole or not at all; false
// with the reason in `error`.
bool dump(StepKind kind, RunOutputs& outputs, const std::string& file, std::string& error) {
  if (!openFolder(outputs, error)) return false;
  const std::string shown = shownPath(outputs, file);
  switch (kind) {
    case StepKind::Shot: {
      // Static, like the buffers of the other two cases, so it is shared between calls and two
      // dumps must not overlap.
      static pc::Frame frame;
      pc::renderFrame(frame);
      const std::vector<uint8_t> png = hosts::encodePng(frame);
      return hosts::writeFileInside(outputs.folder, file, shown, png.data(), png.size(), error);
    }
    case StepKind::Text: {
      static char text[pc::SCREEN_TEXT_CAPACITY];
      int length = pc::screenText(text, pc::SCREEN_TEXT_CAPACITY);
      // A text file ends with a line end, so the dump reads and diffs like any
      // other; it takes the place of the terminating zero.
      if (length == 0 || text[length - 1] != '\n') text[length++] = '\n';
      return hosts::writeFileInside(outputs.folder, file, shown, text, static_cast<size_t>(length),
                                    error);
    }
    // Stands for Vram. A new dump kind needs its own case, or it would be written as video memory.
    default: {
      static uint8_t memory[pc::VIDEO_MEMORY_CAPACITY];
      const int size = pc::videoMemory(memory, pc::VIDEO_MEMORY_CAPACITY);
      return hosts::writeFileInside(outputs.folder, file, shown, memory, static_cast<size_t>(size),
                                    error);
    }
  }
}

// Where a board fault is reported while checkBoardDuringRun is in force.
RunOutputs* boardOutputs = nullptr;

// Runs as boardChangeHook from inside the game, so the throw is what gets out of the program's own
// loops.
void stopAtBoardFault() {
  const char* fault = checkBoard();
  if (fault == nullptr) return;
  boardOutputs->failure =
      "board fault at " + hosts::millisecondsText(pc::now()) + " ms: " + std::string(fault);
  throw pc::PowerOff{};
}

}  // namespace

RunOutputs::~RunOutputs() {
  if (folder >= 0) hosts::closeOutputFolder(folder);
}

bool prepareOutputs(const Script& script, RunOutputs& outputs, std::string& error) {
  for (const Step& step : script.steps) {
    if (!isDump(step.kind)) continue;
    if (!openFolder(outputs, error)) return false;
    const std::string problem = hosts::insideWriteProblem(outputs.folder, step.file);
    if (!problem.empty()) {
      error = "line " + std::to_string(step.line) + ": cannot write " +
              hosts::printablePath(shownPath(outputs, step.file)) + ": " + problem;
      return false;
    }
  }
  return true;
}

void scheduleScript(VirtualHost& host, const Script& script, RunOutputs& outputs) {
  // Owned by `outputs` because the steps are played after this function has returned. The
  // callbacks hold `outputs` by reference, so it must not go away before the run ends.
  outputs.session = std::make_unique<hosts::Session>(host.agenda);
  hosts::Session& session = *outputs.session;
  session.output = [&outputs](const Step& step) {
    if (step.kind == StepKind::State) {
      const std::string line = hosts::stateLine() + "\n";
      std::fputs(line.c_str(), outputs.stateOut);
      // Flushed at once, so a reader at the other end of a pipe sees the line while the run goes
      // on.
      std::fflush(outputs.stateOut);
      return;
    }
    std::string error;
    if (!dump(step.kind, outputs, step.file, error)) {
      // Set before the throw, since the exception carries no reason with it.
      outputs.failure = "line " + std::to_string(step.line) + ": " + error;
      throw pc::PowerOff{};
    }
  };
  session.checked = [&outputs](const Step&, const std::string& miss) {
    if (miss.empty()) return;
    outputs.failure = miss;
    throw pc::PowerOff{};
  };
  // A host that writes files plays every step there is.
  hosts::ScriptError unplayable;
  session.play(script, unplayable);
  // The run ends at `end`, which is always the last step, or else right after the last step.
  host.powerOffAt = session.lastClock();
}

// Clock 0 with divisor 1000 switched on gives "0.000 1000 on"; the line end is left to add().
std::string speakerLogLine(const pc::SpeakerEvent& event) {
  return hosts::millisecondsText(event.clock) + " " + std::to_string(event.divisor) +
         (event.on ? " on" : " off");
}

bool SpeakerLog::open(const std::string& path, std::string& error) {
  // Chosen once here, and add() and finish() follow it; for "-" the file is never opened.
  toStandardOutput_ = path == "-";
  return toStandardOutput_ || file_.open(path, error);
}

void SpeakerLog::add(const pc::SpeakerEvent& event) {
  const std::string line = speakerLogLine(event) + "\n";
  if (toStandardOutput_) {
    // The result needs no look here: a failed write leaves the stream's error flag set, and
    // finish() tests it.
    std::fwrite(line.data(), 1, line.size(), stdout);
  } else {
    file_.write(line.data(), line.size());
  }
}

bool SpeakerLog::finish(std::string& error) {
  if (!toStandardOutput_) return file_.finish(error);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  // The flag may come from a much earlier write, with errno 0 by now; EIO then stands in, so the
  // message never reads as success.
  error = std::string("cannot write the speaker log to standard output: ") +
          std::strerror(errno != 0 ? errno : EIO);
  return false;
}

void checkBoardDuringRun(RunOutputs* outputs) {
  // Set ahead of the hook, which uses the pointer without testing it. `outputs` must live as long
  // as the hook is installed.
  boardOutputs = outputs;
  boardChangeHook = outputs != nullptr ? stopAtBoardFault : nullptr;
}

}  // namespace headless
