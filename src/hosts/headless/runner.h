// Runs a script on the headless host: its keys and mouse moves go into the
// machine at their times, its dumps of the screen and the state come out, and
// on request the board is checked as the game goes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "hosts/headless/virtualHost.h"
#include "hosts/shared/files.h"
#include "hosts/shared/script.h"
#include "hosts/shared/session.h"

namespace headless {

using hosts::KeyCode;
using hosts::Script;
using hosts::Step;
using hosts::StepKind;

// A script's run: the session that plays it and what comes out of it.
struct RunOutputs {
  RunOutputs() = default;
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;
  ~RunOutputs();

  std::string directory = ".";  // the output folder: every dump goes inside it
  FILE* stateOut = stdout;      // one line for every `state`
  // The first dump that could not be written, the first check the run did
  // not meet, or the first board fault; the run is switched off there.
  std::string failure;
  // The output folder, open once the first dump needs it (or prepareOutputs).
  int folder = -1;
  // The script's steps on the host's agenda, from scheduleScript on.
  std::unique_ptr<hosts::Session> session;
};

// Before the run: opens the output folder (made if missing) when the script
// dumps anything, and refuses a dump that could not be written inside it as
// things stand (a symbolic link on its way, a name held by something other
// than a regular file). False with the reason, naming the line, in `error`.
bool prepareOutputs(const Script& script, RunOutputs& outputs, std::string& error);

// Plays `script` on the host through a session of its own, its dumps and `state` lines
// and the checks it misses going to `outputs`. The machine is switched off at
// `end` or, without one, right after the last step. `outputs` must outlive
// the run.
void scheduleScript(VirtualHost& host, const Script& script, RunOutputs& outputs);

// "<ms, three decimals> <divisor> on|off".
std::string speakerLogLine(const pc::SpeakerEvent& event);

// The speaker log, written a line for each change as the run goes, so that a
// run of any length holds none of it. The file replaces the old one whole
// when the run is through, or the old one stays as it was; the path "-" is
// standard output.
class SpeakerLog {
 public:
  // Starts the log at `path`; false with the reason in `error`.
  bool open(const std::string& path, std::string& error);
  void add(const pc::SpeakerEvent& event);
  // The log complete under its name; false with the reason in `error`.
  bool finish(std::string& error);

 private:
  bool toStandardOutput_ = false;
  hosts::StreamedFile file_;
};

// Checks the board's invariants after every set-up and every move played;
// the first fault goes into `outputs->failure` and switches the machine off.
// nullptr stops the checks.
void checkBoardDuringRun(RunOutputs* outputs);

}  // namespace headless
