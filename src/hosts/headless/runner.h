// Runs a script on the headless host: its keys and mouse moves go into the
// machine at their times, its dumps of the screen and the state come out.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/headless/virtualHost.h"
#include "hosts/shared/script.h"

namespace headless {

using hosts::KeyCode;
using hosts::Script;
using hosts::Step;
using hosts::StepKind;

struct RunOutputs {
  std::string directory = ".";  // where the script's relative file names lead
  FILE* stateOut = stdout;      // one line for every `state`
  // The first dump that could not be written, or the first check the run did
  // not meet; the run is switched off there.
  std::string failure;
};

// Puts every step of `script` on the host's agenda. The machine is switched
// off at `end` or, without one, right after the last step. `outputs` must
// outlive the run.
void scheduleScript(VirtualHost& host, const Script& script, RunOutputs& outputs);

// "<ms, three decimals> <divisor> on|off".
std::string speakerLogLine(const pc::SpeakerEvent& event);
bool writeSpeakerLog(const std::string& path, const std::vector<pc::SpeakerEvent>& events);

}  // namespace headless
