// Power and the interrupt vector: which service answers which INT.
#include "pc/machine.h"

#include "pc/machineState.h"

namespace pc {

Registers regs;

void interrupt(uint8_t number) {
  switch (number) {
    case 0x10:
      videoBios();
      break;
    case 0x21:
      dosService();
      break;
    case 0x33:
      mouseDriver();
      break;
    default:
      busyRequest(INTERRUPT_COST);
      break;
  }
}

void resetMachineState() {
  host = nullptr;
  config = MachineConfig{};
  regs = Registers{};
  resetTimeBase();
  resetMemory();
  resetVideoBios();
  resetKeyboard();
  resetMouse();
  resetSpeaker();
  resetFrame();
}

void powerOn(Host& attached, const MachineConfig& machineConfig) {
  resetMachineState();
  config = machineConfig;
  // A time of day outside one day is taken modulo the day, so the tick
  // count starts within 0 to midnight.
  const int64_t dayClocks = TICKS_PER_DAY * TICK_CLOCKS;
  config.timeOfDayClocks %= dayClocks;
  if (config.timeOfDayClocks < 0) config.timeOfDayClocks += dayClocks;
  host = &attached;
}

}  // namespace pc
