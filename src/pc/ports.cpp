// The I/O ports the program uses: the retrace status, the speaker gate, timer
// channel 2 and the EGA sequencer's Map Mask.
#include "pc/machine.h"
#include "pc/machineState.h"

namespace pc {

namespace {

constexpr uint16_t TIMER_2_DATA_PORT = 0x42;
constexpr uint16_t TIMER_COMMAND_PORT = 0x43;
constexpr uint16_t SPEAKER_PORT = 0x61;
constexpr uint16_t SEQUENCER_INDEX_PORT = 0x3C4;
constexpr uint16_t SEQUENCER_DATA_PORT = 0x3C5;
constexpr uint16_t INPUT_STATUS_PORT = 0x3DA;
constexpr uint8_t MAP_MASK_INDEX = 2;
constexpr uint8_t RETRACE_BIT = 0x08;
// What an unconnected port reads as.
constexpr uint8_t FLOATING_BUS = 0xFF;

void write(uint16_t port, uint8_t value) {
  switch (port) {
    case TIMER_2_DATA_PORT:
      writeTimer2Data(value);
      break;
    case TIMER_COMMAND_PORT:
      writeTimerCommand(value);
      break;
    case SPEAKER_PORT:
      writeSpeakerPort(value);
      break;
    case SEQUENCER_INDEX_PORT:
      sequencerIndex = value;
      break;
    case SEQUENCER_DATA_PORT:
      if (sequencerIndex == MAP_MASK_INDEX) mapMask = value & 0x0F;
      break;
    default:
      break;
  }
}

}  // namespace

uint8_t inPort(uint16_t port) {
  if (port == INPUT_STATUS_PORT) {
    request(PORT_ACCESS_COST);
    const uint8_t value = config.retracePresent && inRetrace(machineClock) ? RETRACE_BIT : 0;
    polled(POLL_RETRACE, value);
    return value;
  }
  busyRequest(PORT_ACCESS_COST);
  switch (port) {
    case SPEAKER_PORT:
      return speakerPortValue();
    case SEQUENCER_INDEX_PORT:
      return sequencerIndex;
    case SEQUENCER_DATA_PORT:
      return sequencerIndex == MAP_MASK_INDEX ? mapMask : 0;
    default:
      return FLOATING_BUS;
  }
}

void outPort(uint16_t port, uint8_t value) {
  busyRequest(PORT_ACCESS_COST);
  write(port, value);
}

// One OUT of a word: a single request reaching two ports.
void outPortWord(uint16_t port, uint16_t value) {
  busyRequest(PORT_ACCESS_COST);
  write(port, lowByte(value));
  write(static_cast<uint16_t>(port + 1), highByte(value));
}

}  // namespace pc
