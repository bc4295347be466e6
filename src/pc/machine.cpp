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
  host = &attached;
}

}  // namespace pc
