// Windows asks a program to stop through its console: Ctrl-C, Ctrl-Break, or
// the console window closing. The handler runs on a thread of its own, so it
// only sets the flag the machine looks at; a second request ends the program
// at once, as the system's own handler does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

#include "hosts/sdl/stopSignals.h"

namespace desktop {

namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI onConsoleEvent(DWORD) {
  if (stopRequested.exchange(true)) return FALSE;
  return TRUE;
}

}  // namespace

void catchStopSignals() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopAsked() {
  return stopRequested;
}

}  // namespace desktop
