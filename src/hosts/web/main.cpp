// korvelan in a web page: the program on the virtual PC, its picture on the
// page's canvas, its sound through Web Audio, the page's keys, mouse and
// taps as the PC's keyboard and mouse. The session is recorded as it is
// played, for the page to save and to keep; a session the page kept from a
// visit before is played again first, as fast as the machine runs.
#include <cstdio>
#include <string>

#include "flow/programFlow.h"
#include "hosts/shared/files.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/sessionRecorder.h"
#include "hosts/web/page.h"
#include "hosts/web/webHost.h"
#include "pc/host.h"

namespace {

// Where the page puts the session it kept, when the player resumes it.
constexpr const char* RESUMED_PATH = "/korvelan-resume.script";

// The kept session comes from the browser's storage, which anything on the
// page could have written: it is read as the untrusted recording it is.
bool readResumed(hosts::Script& script) {
  std::string text;
  std::string error;
  if (!hosts::readWholeFile(RESUMED_PATH, hosts::MAX_INPUT_FILE_BYTES, text, error)) return false;
  hosts::ScriptError scriptError;
  if (hosts::parseScript(text, script, scriptError)) return true;
  std::fprintf(stderr, "korvelan: the kept session cannot be played again (line %d: %s)\n",
               scriptError.line, scriptError.message.c_str());
  return false;
}

}  // namespace

int main() {
  web::WebHost host;
  // A page opened by a link switches its machine on as the host's was.
  pc::MachineConfig config = host.awaitStreamHeader();
  if (!host.following()) config.timeOfDayClocks = hosts::localTimeOfDayClocks();
  hosts::Script resumed;
  const bool resuming = !host.following() && readResumed(resumed);
  if (resuming) {
    const hosts::PowerOn& header = resumed.powerOn;
    if (header.timeOfDayClocks >= 0) config.timeOfDayClocks = header.timeOfDayClocks;
    if (header.retrace != hosts::OnOff::Unset)
      config.retracePresent = header.retrace == hosts::OnOff::On;
    if (header.mouse != hosts::OnOff::Unset) config.mousePresent = header.mouse == hosts::OnOff::On;
  }
  hosts::SessionRecorder recorder;
  recorder.streamLine = [](const std::string& line) { korvelan_streamLine(line.c_str()); };
  host.recordingPath = "/korvelan-session.script";
  std::string error;
  if (recorder.open(host.recordingPath, config, error)) {
    host.recorder = &recorder;
  } else {
    std::fprintf(stderr, "korvelan: the session is not recorded (%s)\n", error.c_str());
  }
  if (resuming) {
    hosts::ScriptError error;
    if (host.replay(resumed, error)) {
      host.hurry = true;
    } else {
      std::fprintf(stderr, "korvelan: the kept session cannot be played again (line %d: %s)\n",
                   error.line, error.message.c_str());
    }
  }
  pc::powerOn(host, config);
  host.start();
  // What came with the greeting goes on the agenda before the program runs:
  // a host's input in its first milliseconds (a desktop's pointer entering
  // as its window opens) is then not late.
  if (host.following()) host.takeStream();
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
