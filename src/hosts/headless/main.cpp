// korvelan-headless: the whole program on the headless host, driven by a
// script of timed keys and mouse moves, with dumps of the screen, the state
// and the speaker.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/files.h"
#include "hosts/shared/folders.h"
#include "hosts/shared/programStart.h"
#include "hosts/shared/script.h"
#include "version.h"

namespace {

constexpr const char* USAGE =
    "usage: korvelan-headless [options] SCRIPT\n"
    "  --out DIR              the folder every shot, text and vram file goes in (default .)\n"
    "  --speaker-log FILE     write every speaker change: <ms> <divisor> on|off (-: stdout)\n"
    "  --time-of-day HH:MM:SS the clock at power-on (default 12:00:00)\n"
    "  --no-retrace           a display whose retrace bit never changes\n"
    "  --no-mouse             no mouse driver loaded\n"
    "  --check-board          check the board after every set-up and move; a fault ends the run\n"
    "  --version              the program's version\n"
    "  --help                 this text\n";

constexpr int DEFAULT_TIME_OF_DAY = 12 * 3600;  // noon: no run of a few hours meets midnight

int fail(const std::string& message) {
  std::fprintf(stderr, "korvelan-headless: %s\n", message.c_str());
  return 1;
}

// Why the speaker log could not be written where it is asked for, found
// before the run rather than after it; empty when it can be. "-" is standard
// output; any other name held by something other than a regular file (a
// device, a FIFO, a symbolic link) is refused, not replaced.
std::string speakerLogProblem(const std::string& path) {
  if (path == "-") return "";
  const std::string name = "--speaker-log " + hosts::printablePath(path);
  const std::string kind = hosts::notARegularFile(path);
  if (kind == "a directory") return name + ": it is a directory";
  if (!kind.empty()) return name + ": it is " + kind + " (- writes the log to standard output)";
  struct stat status {};
  const std::string parent = std::filesystem::path(path).parent_path().string();
  const char* folder = parent.empty() ? "." : parent.c_str();
  const char* why = nullptr;
  if (::stat(folder, &status) != 0 || ::access(folder, W_OK) != 0) why = std::strerror(errno);
  if (why == nullptr && !S_ISDIR(status.st_mode)) why = std::strerror(ENOTDIR);
  if (why != nullptr) return name + ": cannot write in its folder: " + why;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = hosts::programArguments(argc, argv);
  hosts::writeOutputAsIs();
  const int count = static_cast<int>(arguments.size());
  if (count < 2) {
    std::fputs(USAGE, stderr);
    return 1;
  }
  pc::MachineConfig config;
  int timeOfDay = -1;
  bool retraceGiven = false;
  bool mouseGiven = false;
  bool checkBoard = false;
  std::string speakerLog;
  std::string outDirectory = ".";
  const char* scriptPath = nullptr;
  std::set<std::string> given;
  for (int i = 1; i < count; ++i) {
    const std::string& option = arguments[i];
    const bool isOption = option.size() > 1 && option[0] == '-';
    if (isOption && !given.insert(option).second)
      return fail(hosts::printable(option) + " given twice");
    const bool hasValue = i + 1 < count;
    if (option == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (option == "--version") {
      std::printf("korvelan-headless %s\n", KORVELAN_VERSION);
      return 0;
    } else if (option == "--no-retrace") {
      config.retracePresent = false;
      retraceGiven = true;
    } else if (option == "--no-mouse") {
      config.mousePresent = false;
      mouseGiven = true;
    } else if (option == "--check-board") {
      checkBoard = true;
    } else if (option == "--speaker-log" || option == "--out" || option == "--time-of-day") {
      if (!hasValue) return fail(option + " needs a value");
      const char* value = arguments[++i].c_str();
      if (option == "--speaker-log") speakerLog = value;
      if (option == "--out") outDirectory = value;
      if (option == "--time-of-day" && !hosts::parseTimeOfDay(value, timeOfDay))
        return fail("--time-of-day takes HH:MM:SS from 00:00:00 to 23:59:59, not '" +
                    hosts::printable(value) + "'");
    } else if (isOption) {
      return fail("unknown option " + hosts::printable(option) +
                  " (korvelan-headless --help lists them)");
    } else if (scriptPath != nullptr) {
      return fail("one script only, not also " + hosts::printable(option));
    } else {
      scriptPath = arguments[i].c_str();
    }
  }
  if (scriptPath == nullptr) return fail("no script given (korvelan-headless --help)");
  if (!speakerLog.empty()) {
    const std::string problem = speakerLogProblem(speakerLog);
    if (!problem.empty()) return fail(problem);
  }

  // A script may be a recording that came with a bug report: it is read as
  // the untrusted file it is.
  std::string text;
  std::string readError;
  if (!hosts::readWholeFile(scriptPath, hosts::MAX_INPUT_FILE_BYTES, text, readError))
    return fail(readError);
  hosts::Script script;
  hosts::ScriptError error;
  const std::string scriptName = hosts::printablePath(scriptPath);
  if (!hosts::parseScript(text, script, error))
    return fail(scriptName + ": line " + std::to_string(error.line) + ": " + error.message);
  // A recording says how its machine was switched on; the options may not say otherwise.
  const hosts::PowerOn& header = script.powerOn;
  if ((header.timeOfDayClocks >= 0 && timeOfDay >= 0) ||
      (header.retrace != hosts::OnOff::Unset && retraceGiven) ||
      (header.mouse != hosts::OnOff::Unset && mouseGiven))
    return fail(scriptName +
                ": its header says how the machine is switched on; leave out the option");
  config.timeOfDayClocks =
      header.timeOfDayClocks >= 0
          ? header.timeOfDayClocks
          : hosts::clocksOfTimeOfDay(timeOfDay >= 0 ? timeOfDay : DEFAULT_TIME_OF_DAY);
  if (header.retrace != hosts::OnOff::Unset)
    config.retracePresent = header.retrace == hosts::OnOff::On;
  if (header.mouse != hosts::OnOff::Unset) config.mousePresent = header.mouse == hosts::OnOff::On;

  headless::VirtualHost host;
  headless::SpeakerLog log;
  std::string logError;
  if (!speakerLog.empty()) {
    if (!log.open(speakerLog, logError)) return fail(logError);
    host.onSpeaker = [&log](const pc::SpeakerEvent& event) { log.add(event); };
  }
  headless::RunOutputs outputs;
  outputs.directory = outDirectory;
  std::string outputError;
  if (!headless::prepareOutputs(script, outputs, outputError)) return fail(outputError);
  headless::scheduleScript(host, script, outputs);
  if (checkBoard) headless::checkBoardDuringRun(&outputs);

  pc::powerOn(host, config);
  resetProgramState();
  try {
    runProgram();
    // The program has ended and left its last screen, as DOS would get it
    // back; the machine stays on until the script is through, so the script
    // can still take that screen.
    for (;;) host.idle(INT64_MAX);
  } catch (const pc::PowerOff&) {
  }

  if (!speakerLog.empty() && !log.finish(logError)) return fail(logError);
  if (!outputs.failure.empty()) return fail(outputs.failure);
  return 0;
}
