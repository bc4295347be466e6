// The one time base: the clock the hosts move, the BIOS tick count and the
// retrace derived from it, and the accounting of requests that tells the host
// when the program is only waiting.
#include "pc/machineState.h"

namespace pc {

Host* host = nullptr;
MachineConfig config;
int64_t machineClock = 0;

namespace {

// Polls in a row that saw nothing change before the program counts as idle:
// enough to be sure it is waiting, few enough that waiting costs next to nothing.
constexpr int IDLE_STREAK = 16;

uint64_t lastPoll[POLL_KINDS] = {};
bool pollSeen[POLL_KINDS] = {};
int unchangedPolls = 0;
// The retrace bit was among the polls since the host last idled: only then is
// a retrace edge something the program can see change. A program waiting for
// a key or a tick lets its host sleep from tick to tick.
bool retraceWatched = false;

// The next moment at which something a polling program can see may change.
int64_t nextChange() {
  const int64_t dayClock = config.timeOfDayClocks + machineClock;
  int64_t next = (dayClock / TICK_CLOCKS + 1) * TICK_CLOCKS - config.timeOfDayClocks;
  if (config.retracePresent && retraceWatched) {
    const int64_t frame = frameNumber(machineClock);
    const int64_t retraceEnd = frameStart(frame) + RETRACE_CLOCKS;
    const int64_t edge = machineClock < retraceEnd ? retraceEnd : frameStart(frame + 1);
    if (edge < next) next = edge;
  }
  if (beepRunning() && beepEnd() < next) next = beepEnd();
  return next;
}

}  // namespace

int64_t now() {
  return machineClock;
}

void setNow(int64_t at) {
  if (at > machineClock) machineClock = at;
}

void request(int64_t cost) {
  if (host != nullptr) host->request(cost);
  settleBeep();
}

void busy() {
  unchangedPolls = 0;
}

void busyRequest(int64_t cost) {
  request(cost);
  busy();
}

void polled(PollKind kind, uint64_t value) {
  if (kind == POLL_RETRACE) retraceWatched = true;
  const bool unchanged = pollSeen[kind] && lastPoll[kind] == value;
  pollSeen[kind] = true;
  lastPoll[kind] = value;
  if (!unchanged) {
    unchangedPolls = 0;
    return;
  }
  if (++unchangedPolls < IDLE_STREAK) return;
  unchangedPolls = 0;
  const int64_t next = nextChange();
  retraceWatched = false;
  if (host != nullptr) host->idle(next);
  settleBeep();
}

void videoWritten(bool visible) {
  unchangedPolls = 0;
  if (visible) pictureChanged = true;
}

// Frame n starts at floor(n * CLOCK_HZ / 70); the frame running at `at` is the
// last one whose start is not after it.
int64_t frameNumber(int64_t at) {
  return (FRAMES_PER_SECOND * (at + 1) - 1) / CLOCK_HZ;
}

int64_t frameStart(int64_t frame) {
  return frame * CLOCK_HZ / FRAMES_PER_SECOND;
}

bool inRetrace(int64_t at) {
  return at - frameStart(frameNumber(at)) < RETRACE_CLOCKS;
}

uint32_t tickCountAt(int64_t at) {
  return static_cast<uint32_t>(((config.timeOfDayClocks + at) / TICK_CLOCKS) % TICKS_PER_DAY);
}

void resetTimeBase() {
  machineClock = 0;
  for (int kind = 0; kind < POLL_KINDS; ++kind) {
    lastPoll[kind] = 0;
    pollSeen[kind] = false;
  }
  unchangedPolls = 0;
  retraceWatched = false;
}

}  // namespace pc
