// korvelan-headless: the whole program on the headless host, driven by a
// script of timed keys and mouse moves, with dumps of the screen, the state
// and the speaker.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "devices/input.h"
#include "flow/gameLoop.h"
#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/script.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "screen/video.h"

namespace {

constexpr const char* USAGE =
    "usage: korvelan-headless [options] SCRIPT\n"
    "  --out DIR              where the script's shot, text and vram files go (default .)\n"
    "  --speaker-log FILE     write every speaker change: <ms> <divisor> on|off\n"
    "  --time-of-day HH:MM:SS the clock at power-on (default 12:00:00)\n"
    "  --no-retrace           a display whose retrace bit never changes\n"
    "  --no-mouse             no mouse driver loaded\n";

constexpr int DEFAULT_TIME_OF_DAY = 12 * 3600;  // noon: no run of a few hours meets midnight

int fail(const std::string& message) {
  std::fprintf(stderr, "korvelan-headless: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  pc::MachineConfig config;
  int timeOfDay = -1;
  bool retraceGiven = false;
  bool mouseGiven = false;
  std::string speakerLog;
  std::string outDirectory = ".";
  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (option == "--no-retrace") {
      config.retracePresent = false;
      retraceGiven = true;
    } else if (option == "--no-mouse") {
      config.mousePresent = false;
      mouseGiven = true;
    } else if (option == "--speaker-log" || option == "--out" || option == "--time-of-day") {
      if (!hasValue) return fail(option + " needs a value\n" + USAGE);
      const char* value = argv[++i];
      if (option == "--speaker-log") speakerLog = value;
      if (option == "--out") outDirectory = value;
      if (option == "--time-of-day" && !hosts::parseTimeOfDay(value, timeOfDay))
        return fail("--time-of-day takes HH:MM:SS from 00:00:00 to 23:59:59, not '" +
                    std::string(value) + "'");
    } else if (option.size() > 1 && option[0] == '-') {
      return fail("unknown option " + option + "\n" + USAGE);
    } else if (scriptPath != nullptr) {
      return fail("one script only, not also " + option);
    } else {
      scriptPath = argv[i];
    }
  }
  if (scriptPath == nullptr) return fail(std::string("no script given\n") + USAGE);

  std::ifstream file(scriptPath, std::ios::binary);
  if (!file) return fail(std::string("cannot read ") + scriptPath);
  std::stringstream text;
  text << file.rdbuf();
  hosts::Script script;
  hosts::ScriptError error;
  if (!hosts::parseScript(text.str(), script, error))
    return fail(std::string(scriptPath) + ": line " + std::to_string(error.line) + ": " +
                error.message);
  // A recording says how its machine was switched on; the options may not say otherwise.
  const hosts::PowerOn& header = script.powerOn;
  if ((header.timeOfDayClocks >= 0 && timeOfDay >= 0) || (header.retrace >= 0 && retraceGiven) ||
      (header.mouse >= 0 && mouseGiven))
    return fail(std::string(scriptPath) +
                ": its header says how the machine is switched on; leave out the option");
  config.timeOfDayClocks =
      header.timeOfDayClocks >= 0
          ? header.timeOfDayClocks
          : hosts::clocksOfTimeOfDay(timeOfDay >= 0 ? timeOfDay : DEFAULT_TIME_OF_DAY);
  if (header.retrace >= 0) config.retracePresent = header.retrace == 1;
  if (header.mouse >= 0) config.mousePresent = header.mouse == 1;

  headless::VirtualHost host;
  headless::RunOutputs outputs;
  outputs.directory = outDirectory;
  headless::scheduleScript(host, script, outputs);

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

  if (!speakerLog.empty() && !headless::writeSpeakerLog(speakerLog, host.speakerEvents))
    return fail("cannot write " + speakerLog);
  if (!outputs.failure.empty()) return fail(outputs.failure);
  return 0;
}
