#include "devices/input.h"

#include "pc/machine.h"
#include "rules/board.h"

const char commandKeys[] = "12346789OPQKMGHIxwbekgai;<=>?CD\r\x1b";
const char cursorEnableKeys[] = "wbek\r";
// Indexed by direction; rows count downwards, so the directions follow the keypad.
const int16_t columnSteps[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
const int16_t rowSteps[8] = {1, 1, 1, 0, 0, -1, -1, -1};

uint16_t lastKey = 0;
int16_t mouseButtons = 0;
int16_t mouseX = 0;
int16_t mouseY = 0;

namespace {

constexpr uint8_t DOS = 0x21;
constexpr uint8_t MOUSE_DRIVER = 0x33;

void mouseCall(uint16_t function) {
  pc::regs.ax = function;
  pc::interrupt(MOUSE_DRIVER);
}

}  // namespace

// DOS function 06h with DL = FFh: the next console character or 0, without
// waiting, echo or Ctrl-C action. An extended key comes as 0, then its scan code.
uint16_t pollKey() {
  pc::setHighByte(pc::regs.ax, 0x06);
  pc::setLowByte(pc::regs.dx, 0xFF);
  pc::interrupt(DOS);
  return pc::lowByte(pc::regs.ax);
}

// The terminating zero is never compared, so a code of 0 is never found.
int16_t indexOfChar(const char* text, uint16_t code) {
  auto wanted = static_cast<char>(code & 0xFF);
  for (int16_t i = 0; text[i] != '\0'; ++i) {
    if (text[i] == wanted) return i;
  }
  return -1;
}

// A sample, not a queue: a click counts only if the button is still down now.
// BL of the one register block carries the teletype colour, so the driver's
// answer in BX is taken and BX put back; otherwise text written after a mouse
// read would come out in the colour of the button state (black, mostly).
void mouseRead() {
  uint16_t textRegister = pc::regs.bx;
  mouseCall(3);
  mouseButtons = static_cast<int16_t>(pc::regs.bx);
  mouseX = static_cast<int16_t>(pc::regs.cx);
  mouseY = static_cast<int16_t>(pc::regs.dx);
  pc::regs.bx = textRegister;
}

void mouseShow() {
  if (gameSettings.mouseEnabled != 0) mouseCall(1);
}

void mouseHide() {
  if (gameSettings.mouseEnabled != 0) mouseCall(2);
}

void resetInputState() {
  lastKey = 0;
  mouseButtons = 0;
  mouseX = 0;
  mouseY = 0;
}
