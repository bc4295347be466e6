// korvelan in a web page: the program on the virtual PC, its picture on the
// page's canvas, its sound through Web Audio, the page's keys, mouse and
// taps as the PC's keyboard and mouse. The session is recorded as it is
// played, for the page to save.
#include <cstdio>
#include <string>

#include "flow/programFlow.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/sessionRecorder.h"
#include "hosts/web/page.h"
#include "hosts/web/webHost.h"
#include "pc/host.h"

int main() {
  pc::MachineConfig config;
  config.timeOfDayClocks = hosts::localTimeOfDayClocks();
  web::WebHost host;
  hosts::SessionRecorder recorder;
  host.recordingPath = "/korvelan-session.script";
  std::string error;
  if (recorder.open(host.recordingPath, config, error)) {
    host.recorder = &recorder;
  } else {
    std::fprintf(stderr, "korvelan: the session is not recorded (%s)\n", error.c_str());
  }
  pc::powerOn(host, config);
  host.start();
  korvelan_started();
  // Closing the page ends everything at once: the machine is never switched
  // off from outside, so the program runs until it ends by itself.
  runProgram();
  if (host.recorder != nullptr) {
    const bool written = recorder.finish(pc::now(), error);
    korvelan_recordingSaved(host.recordingPath.c_str(), written ? nullptr : error.c_str());
  }
  korvelan_ended();
  return 0;
}
