#include "devices/timer.h"

#include "pc/machine.h"

int16_t retraceAvailable = 1;
uint16_t savedSpeakerPort = 0;

namespace {

constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
constexpr uint16_t TICK_COUNT_OFFSET = 0x006C;
// The BIOS count returns to 0 at midnight after this many ticks.
constexpr int32_t TICKS_PER_DAY = 1573040;

constexpr uint16_t INPUT_STATUS_PORT = 0x3DA;
constexpr uint8_t RETRACE_BIT = 0x08;
constexpr uint16_t SPEAKER_PORT = 0x61;
constexpr uint16_t TIMER_COMMAND_PORT = 0x43;
constexpr uint16_t TIMER_2_DATA_PORT = 0x42;
// Counter 2, low byte then high byte, mode 3 square wave, binary.
constexpr uint8_t TIMER_2_SQUARE_WAVE = 0xB6;

uint32_t readTickBytes() {
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) {
    count = (count << 8) |
            pc::peekByte(BIOS_DATA_SEGMENT, static_cast<uint16_t>(TICK_COUNT_OFFSET + i));
  }
  return count;
}

// Ticks from `start` to `now`, counted across midnight, so a deadline taken
// just before midnight is still reached.
int32_t ticksSince(int32_t start, int32_t now) {
  int32_t elapsed = now - start;
  return elapsed < 0 ? elapsed + TICKS_PER_DAY : elapsed;
}

bool retraceBit() {
  return (pc::inPort(INPUT_STATUS_PORT) & RETRACE_BIT) != 0;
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

// Ends on the n-th tick after the call; n of 0 or less ends after one further read.
void delayTicks(int16_t n) {
  int32_t start = tickCount();
  while (ticksSince(start, tickCount()) < n) {
  }
}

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

void speakerOn() {
  savedSpeakerPort = pc::inPort(SPEAKER_PORT);
  pc::outPort(SPEAKER_PORT, static_cast<uint8_t>(savedSpeakerPort | 3));
}

void speakerOff() {
  pc::outPort(SPEAKER_PORT, static_cast<uint8_t>(savedSpeakerPort));
}

// Only the low 16 bits of the divisor reach the timer; the pitches in use
// (50 and up) all fit.
void tone(int16_t pitch) {
  int32_t divisor = TONE_DIVIDEND / pitch;
  pc::outPort(TIMER_COMMAND_PORT, TIMER_2_SQUARE_WAVE);
  pc::outPort(TIMER_2_DATA_PORT, static_cast<uint8_t>(divisor & 0xFF));
  pc::outPort(TIMER_2_DATA_PORT, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}

void beep(int16_t pitch) {
  tone(pitch);
  speakerOn();
  waitRetrace();
  speakerOff();
}

void chime() {
  beep(500);
  beep(1000);
  beep(750);
}

// The gate stays open across the sweep, so the pitches follow without a gap.
void fanfare() {
  if (retraceAvailable == 0) {
    chime();
    return;
  }
  speakerOn();
  for (int16_t pitch = 50; pitch < 1500; pitch += 100) {
    tone(pitch);
    waitRetrace();
  }
  speakerOff();
}

void resetTimerState() {
  retraceAvailable = 1;
  savedSpeakerPort = 0;
}
