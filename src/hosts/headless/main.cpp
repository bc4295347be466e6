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
#include "hosts/headless/script.h"
#include "hosts/headless/virtualHost.h"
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

constexpr int SECONDS_PER_DAY = 86400;
constexpr int DEFAULT_TIME_OF_DAY = 12 * 3600;  // noon: no run of a few hours meets midnight

// The BIOS day has 1,573,040 ticks, a little short of 86,400 true seconds, so
// the time of day is placed on that day's scale: 23:59:59 stays before midnight.
int64_t clocksOfTimeOfDay(int seconds) {
  return seconds * (pc::TICKS_PER_DAY * pc::TICK_CLOCKS) / SECONDS_PER_DAY;
}

bool parseTimeOfDay(const char* text, int& seconds) {
  int h = 0;
  int m = 0;
  int s = 0;
  char rest = 0;
  if (std::strlen(text) != 8 || std::sscanf(text, "%2d:%2d:%2d%c", &h, &m, &s, &rest) != 3)
    return false;
  if (text[2] != ':' || text[5] != ':' || h > 23 || m > 59 || s > 59 || h < 0 || m < 0 || s < 0)
    return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

void addNumber(std::string& line, const char* name, long value) {
  line += ",\"";
  line += name;
  line += "\":";
  line += std::to_string(value);
}

char squareCharacter(int column, int row) {
  const int index = gridIndex(column, row);
  if (index < 0 || index >= GRID_SIZE) return '?';
  switch (cells[index]) {
    case EMPTY:
      return '.';
    case WHITE:
      return 'W';
    case BLACK:
      return 'B';
    case BLOCKED:
      return '#';
    default:
      return '?';
  }
}

// The game's part of a `state` line, each key named as the program names it.
void addGameState(std::string& line) {
  addNumber(line, "displayKind", displayKind);
  addNumber(line, "lastKey", lastKey);
  addNumber(line, "commandCode", commandCode);
  const GameSettings& g = gameSettings;
  addNumber(line, "boardColumns", g.boardColumns);
  addNumber(line, "boardRows", g.boardRows);
  addNumber(line, "opponentFlipThreshold", g.opponentFlipThreshold);
  addNumber(line, "emptyFlipThreshold", g.emptyFlipThreshold);
  addNumber(line, "selfFlipThreshold", g.selfFlipThreshold);
  addNumber(line, "edgeValue", g.edgeValue);
  addNumber(line, "cornerValue", g.cornerValue);
  addNumber(line, "iqLevel", g.iqLevel);
  addNumber(line, "cursorEnabled", g.cursorEnabled);
  addNumber(line, "mouseEnabled", g.mouseEnabled);
  addNumber(line, "demoMode", g.demoMode);
  addNumber(line, "twoPlayerMode", g.twoPlayerMode);
  addNumber(line, "pattern", g.pattern);
  addNumber(line, "rowStride", rowStride);
  addNumber(line, "whiteScore", whiteScore);
  addNumber(line, "blackScore", blackScore);
  addNumber(line, "sideToMove", sideToMove);
  addNumber(line, "cursorColumn", cursorColumn);
  addNumber(line, "cursorRow", cursorRow);
  line += ",\"board\":[";
  for (int row = 1; row <= g.boardRows; ++row) {
    line += row == 1 ? "\"" : ",\"";
    for (int column = 1; column <= g.boardColumns; ++column) line += squareCharacter(column, row);
    line += "\"";
  }
  line += "]";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "korvelan-headless: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  pc::MachineConfig config;
  int timeOfDay = DEFAULT_TIME_OF_DAY;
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
    } else if (option == "--no-mouse") {
      config.mousePresent = false;
    } else if (option == "--speaker-log" || option == "--out" || option == "--time-of-day") {
      if (!hasValue) return fail(option + " needs a value\n" + USAGE);
      const char* value = argv[++i];
      if (option == "--speaker-log") speakerLog = value;
      if (option == "--out") outDirectory = value;
      if (option == "--time-of-day" && !parseTimeOfDay(value, timeOfDay))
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
  config.timeOfDayClocks = clocksOfTimeOfDay(timeOfDay);

  std::ifstream file(scriptPath, std::ios::binary);
  if (!file) return fail(std::string("cannot read ") + scriptPath);
  std::stringstream text;
  text << file.rdbuf();
  headless::Script script;
  headless::ScriptError error;
  if (!headless::parseScript(text.str(), script, error))
    return fail(std::string(scriptPath) + ": line " + std::to_string(error.line) + ": " +
                error.message);

  headless::VirtualHost host;
  headless::RunOutputs outputs;
  outputs.directory = outDirectory;
  outputs.addState = addGameState;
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
