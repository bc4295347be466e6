#include "devices/tick.h"

#include "pc/machine.h"

namespace {

constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
constexpr uint16_t TICK_COUNT_OFFSET = 0x006C;
// The BIOS count returns to 0 at midnight after this many ticks.
constexpr int32_t TICKS_PER_DAY = 1573040;

uint32_t readTickBytes() {
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) {
    count = (count << 8) |
            pc::peekByte(BIOS_DATA_SEGMENT, static_cast<uint16_t>(TICK_COUNT_OFFSET + i));
  }
  return count;
}

}  // namespace

// The timer interrupt may advance the count between the byte reads; two
// reads in a row that agree cannot straddle a tick, as ticks are far apart.
int32_t tickCount() {
  uint32_t previous = readTickBytes();
  for (;;) {
    uint32_t current = readTickBytes();
    if (current == previous) return static_cast<int32_t>(current);
    previous = current;
  }
}

// So that a deadline taken just before midnight is still reached.
int32_t ticksSince(int32_t start, int32_t now) {
  int32_t elapsed = now - start;
  return elapsed < 0 ? elapsed + TICKS_PER_DAY : elapsed;
}

// Ends on the n-th tick after the call; n of 0 or less ends after one further read.
void delayTicks(int16_t n) {
  int32_t start = tickCount();
  while (ticksSince(start, tickCount()) < n) {
  }
}
