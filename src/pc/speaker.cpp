// The PC speaker: timer channel 2 gives the pitch, port 61h opens the gate,
// and the BIOS beep sounds over both for a moment. Every change of pitch or
// of sounding goes to the host as one event.
#include "pc/machineState.h"

namespace pc {

namespace {

// Bits 4 and 5 as a PC reads them at rest; gate and speaker data closed.
constexpr uint8_t SPEAKER_PORT_POWER_ON = 0x30;
constexpr uint8_t GATE_AND_DATA = 0x03;
constexpr uint8_t CHANNEL_2_LOW_THEN_HIGH = 0xB0;
constexpr uint8_t CHANNEL_AND_ACCESS_BITS = 0xF0;

uint8_t speakerPort = SPEAKER_PORT_POWER_ON;
// The power-on beep leaves channel 2 at the BIOS beep's pitch.
uint16_t divisor = BEEP_DIVISOR;
uint8_t pendingLowByte = 0;
bool expectHighByte = false;
bool beeping = false;
int64_t beepEndClock = 0;
bool reportedOn = false;
uint16_t reportedDivisor = BEEP_DIVISOR;
uint32_t eventCount = 0;

bool sounding() {
  return (speakerPort & GATE_AND_DATA) == GATE_AND_DATA || beeping;
}

void reportChange(int64_t at) {
  const bool on = sounding();
  if (on == reportedOn && divisor == reportedDivisor) return;
  reportedOn = on;
  reportedDivisor = divisor;
  ++eventCount;
  if (host != nullptr) host->speaker({at, divisor, on});
}

}  // namespace

uint8_t speakerPortValue() {
  return speakerPort;
}

void writeSpeakerPort(uint8_t value) {
  speakerPort = value;
  reportChange(machineClock);
}

// Only the low-then-high access the program uses (command 0B6h) is modelled;
// it starts a new pair of divisor bytes.
void writeTimerCommand(uint8_t value) {
  if ((value & CHANNEL_AND_ACCESS_BITS) == CHANNEL_2_LOW_THEN_HIGH) expectHighByte = false;
}

// The divisor takes effect when the high byte of a pair arrives.
void writeTimer2Data(uint8_t value) {
  if (!expectHighByte) {
    pendingLowByte = value;
    expectHighByte = true;
    return;
  }
  expectHighByte = false;
  divisor = static_cast<uint16_t>(pendingLowByte | (value << 8));
  reportChange(machineClock);
}

// The BIOS reloads channel 2 for its beep without disturbing a pair of
// divisor bytes the program may be halfway through, and does not wait for the
// beep to end; a beep during a beep lasts from the later one.
void startBeep() {
  settleBeep();
  beeping = true;
  beepEndClock = machineClock + BEEP_CLOCKS;
  divisor = BEEP_DIVISOR;
  reportChange(machineClock);
}

void settleBeep() {
  if (!beeping || machineClock < beepEndClock) return;
  beeping = false;
  reportChange(beepEndClock);
}

bool beepRunning() {
  return beeping;
}
int64_t beepEnd() {
  return beepEndClock;
}

void resetSpeaker() {
  speakerPort = SPEAKER_PORT_POWER_ON;
  divisor = BEEP_DIVISOR;
  pendingLowByte = 0;
  expectHighByte = false;
  beeping = false;
  beepEndClock = 0;
  reportedOn = false;
  reportedDivisor = BEEP_DIVISOR;
  eventCount = 0;
}

uint32_t speakerEventCount() {
  return eventCount;
}

}  // namespace pc
