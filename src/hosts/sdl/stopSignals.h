// The signals that ask the program to stop (SIGINT, SIGTERM, and SIGHUP when
// its terminal closes) end it as closing the window does: the machine is
// switched off at its next look at the world, the recording is finished and
// the settings are kept. A second such signal ends the program at once, and
// a broken pipe on standard output ends nothing.
#pragma once

namespace desktop {

void catchStopSignals();
// True once one of those signals has come.
bool stopAsked();

}  // namespace desktop
