#include "devices/speaker.h"

#include "pc/machine.h"

uint16_t savedSpeakerPort = 0;

namespace {

constexpr uint16_t SPEAKER_PORT = 0x61;
constexpr uint16_t TIMER_COMMAND_PORT = 0x43;
constexpr uint16_t TIMER_2_DATA_PORT = 0x42;
// Counter 2, low byte then high byte, mode 3 square wave, binary.
constexpr uint8_t TIMER_2_SQUARE_WAVE = 0xB6;

}  // namespace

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

void resetSpeakerState() {
  savedSpeakerPort = 0;
}
