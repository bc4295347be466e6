#include "hosts/sdl/stopSignals.h"

#include <signal.h>

#include <csignal>

namespace desktop {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignal = 0;

// Only what is safe in a signal handler: a flag, and the default action back
// for a program that no longer looks.
void onStopSignal(int signal) {
  stopSignal = signal;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopSignals() {
  for (const int signal : STOP_SIGNALS) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  // Standard output piped to a program that went with the terminal must not
  // end this one before it has kept its settings: the write just fails.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool stopAsked() {
  return stopSignal != 0;
}

}  // namespace desktop
