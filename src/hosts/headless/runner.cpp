#include "hosts/headless/runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/shared/files.h"
#include "hosts/shared/png.h"
#include "hosts/shared/stateLine.h"
#include "rules/boardCheck.h"

namespace headless {

namespace {

// Large enough for any mode: 80 x 25 cells of up to three UTF-8 bytes, row ends,
// and the four EGA planes.
constexpr int TEXT_CAPACITY = 80 * 25 * 3 + 25 + 1;
constexpr int VIDEO_CAPACITY = 4 * 28000;

std::string outputPath(const RunOutputs& outputs, const std::string& file) {
  const std::filesystem::path path(file);
  return path.is_absolute() ? file : (std::filesystem::path(outputs.directory) / path).string();
}

// Writes one dump, made whole or not at all; false with the reason in `error`.
bool dump(StepKind kind, const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code made;
  if (!parent.empty()) std::filesystem::create_directories(parent, made);
  if (made) {
    error =
        "cannot make the folder " + hosts::printablePath(parent.string()) + ": " + made.message();
    return false;
  }
  switch (kind) {
    case StepKind::Shot: {
      static pc::Frame frame;
      pc::renderFrame(frame);
      return hosts::writePngFile(path, frame, error);
    }
    case StepKind::Text: {
      static char text[TEXT_CAPACITY];
      int length = pc::screenText(text, TEXT_CAPACITY - 1);
      // A text file ends with a line end, so the dump reads and diffs like any other.
      if (length == 0 || text[length - 1] != '\n') text[length++] = '\n';
      return hosts::writeFileAtomically(path, text, static_cast<size_t>(length), error);
    }
    default: {
      static uint8_t memory[VIDEO_CAPACITY];
      const int size = pc::videoMemory(memory, VIDEO_CAPACITY);
      return hosts::writeFileAtomically(path, memory, static_cast<size_t>(size), error);
    }
  }
}

// Where a board fault is reported while checkBoardDuringRun is in force.
RunOutputs* boardOutputs = nullptr;

void stopAtBoardFault() {
  const char* fault = checkBoard();
  if (fault == nullptr) return;
  boardOutputs->failure =
      "board fault at " + hosts::millisecondsText(pc::now()) + " ms: " + std::string(fault);
  throw pc::PowerOff{};
}

}  // namespace

void scheduleScript(VirtualHost& host, const Script& script, RunOutputs& outputs) {
  host.powerOffAt = script.steps.empty() ? 0 : script.steps.back().clock;
  for (const Step& step : script.steps) {
    switch (step.kind) {
      case StepKind::Keys:
        host.at(step.clock, [&step] {
          for (const KeyCode& key : step.keys) pc::pressKey(key.character, key.scanCode);
        });
        break;
      case StepKind::Mouse:
        host.at(step.clock, [&step] { pc::setMouse(step.mouseX, step.mouseY, step.mouseButtons); });
        break;
      case StepKind::Shot:
      case StepKind::Text:
      case StepKind::Vram:
        host.at(step.clock, [&step, &outputs] {
          const std::string path = outputPath(outputs, step.file);
          std::string error;
          if (!dump(step.kind, path, error)) {
            outputs.failure = "line " + std::to_string(step.line) + ": " + error;
            throw pc::PowerOff{};
          }
        });
        break;
      case StepKind::State:
        host.at(step.clock, [&outputs] {
          const std::string line = hosts::stateLine() + "\n";
          std::fputs(line.c_str(), outputs.stateOut);
          std::fflush(outputs.stateOut);
        });
        break;
      case StepKind::Check:
        host.at(step.clock, [&step, &outputs] {
          const std::string difference = hosts::stateDifference(step.file, hosts::stateLine());
          if (difference.empty()) return;
          outputs.failure = "line " + std::to_string(step.line) +
                            ": the program took another course than recorded (" + difference + ")";
          throw pc::PowerOff{};
        });
        break;
      case StepKind::End:
        // Always the last step: the power-off time above is its time.
        break;
    }
  }
}

std::string speakerLogLine(const pc::SpeakerEvent& event) {
  return hosts::millisecondsText(event.clock) + " " + std::to_string(event.divisor) +
         (event.on ? " on" : " off");
}

bool SpeakerLog::open(const std::string& path, std::string& error) {
  toStandardOutput_ = path == "-";
  return toStandardOutput_ || file_.open(path, error);
}

void SpeakerLog::add(const pc::SpeakerEvent& event) {
  const std::string line = speakerLogLine(event) + "\n";
  if (toStandardOutput_) {
    std::fwrite(line.data(), 1, line.size(), stdout);
  } else {
    file_.write(line.data(), line.size());
  }
}

bool SpeakerLog::finish(std::string& error) {
  if (!toStandardOutput_) return file_.finish(error);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  error = std::string("cannot write the speaker log to standard output: ") +
          std::strerror(errno != 0 ? errno : EIO);
  return false;
}

void checkBoardDuringRun(RunOutputs* outputs) {
  boardOutputs = outputs;
  boardChangeHook = outputs != nullptr ? stopAtBoardFault : nullptr;
}

}  // namespace headless
