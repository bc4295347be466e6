#include "devices/retrace.h"

#include "devices/tick.h"
#include "pc/machine.h"

int16_t retraceAvailable = 1;

namespace {

constexpr uint16_t INPUT_STATUS_PORT = 0x3DA;
constexpr uint8_t RETRACE_BIT = 0x08;

bool retraceBit() {
  return (pc::inPort(INPUT_STATUS_PORT) & RETRACE_BIT) != 0;
}

}  // namespace

// The time test comes before each port read, so an adapter without a retrace
// signal costs between 2 and 3 ticks.
void detectRetrace() {
  int32_t start = tickCount();
  bool reference = retraceBit();
  for (;;) {
    if (ticksSince(start, tickCount()) >= 3) {
      retraceAvailable = 0;
      return;
    }
    if (retraceBit() != reference) return;
  }
}

// A retrace already in progress is let to end first, so the wait always ends
// at the start of a retrace.
void waitRetrace() {
  if (retraceAvailable == 0) return;
  while (retraceBit()) {
  }
  while (!retraceBit()) {
  }
}

void resetRetraceState() {
  retraceAvailable = 1;
}
