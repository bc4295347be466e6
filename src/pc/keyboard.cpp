// The BIOS type-ahead buffer and DOS function 06h, the program's only key read.
#include "pc/machine.h"
#include "pc/machineState.h"

namespace pc {

namespace {

// The BIOS ring has 16 slots and keeps one free, so 15 keys wait at most.
constexpr int BUFFER_KEYS = 15;
constexpr uint8_t DIRECT_CONSOLE_IO = 0x06;
constexpr uint8_t INPUT_REQUEST = 0xFF;

struct Key {
  uint8_t character;
  uint8_t scanCode;
};

Key buffer[BUFFER_KEYS] = {};
int firstKey = 0;
int keyCount = 0;
// DOS hands out an extended key in two calls: 0, then this scan code.
bool scanCodePending = false;
uint8_t pendingScanCode = 0;

}  // namespace

void pressKey(uint8_t character, uint8_t scanCode) {
  if (keyCount == BUFFER_KEYS) {
    startBeep();
    return;
  }
  buffer[(firstKey + keyCount) % BUFFER_KEYS] = {character, scanCode};
  ++keyCount;
}

// AH=06h DL=FFh: the next character without waiting, 0 when none waits. An
// empty buffer consumes nothing, so asking again and again is a poll.
void dosService() {
  request(INTERRUPT_COST);
  if (highByte(regs.ax) != DIRECT_CONSOLE_IO || lowByte(regs.dx) != INPUT_REQUEST) {
    busy();
    return;
  }
  if (scanCodePending) {
    busy();
    scanCodePending = false;
    setLowByte(regs.ax, pendingScanCode);
    return;
  }
  if (keyCount == 0) {
    setLowByte(regs.ax, 0);
    polled(POLL_KEYBOARD, 0);
    return;
  }
  busy();
  const Key key = buffer[firstKey];
  firstKey = (firstKey + 1) % BUFFER_KEYS;
  --keyCount;
  if (key.character == 0) {
    scanCodePending = true;
    pendingScanCode = key.scanCode;
  }
  setLowByte(regs.ax, key.character);
}

void resetKeyboard() {
  firstKey = 0;
  keyCount = 0;
  scanCodePending = false;
  pendingScanCode = 0;
}

}  // namespace pc
