// The mouse driver (INT 33h functions 1, 2 and 3): the visibility counter,
// the position and buttons the host feeds in, and the arrow it draws.
#include "pc/machine.h"
#include "pc/machineState.h"

namespace pc {

// The arrow, hot spot at its tip (top left). X outline, # fill, . see-through:
//   X...............   X#######X.......
//   XX..............   X########X......
//   X#X.............   X#####XXXXX.....
//   X##X............   X##X##X.........
//   X###X...........   X#X.X##X........
//   X####X..........   XX..X##X........
//   X#####X.........   X....X##X.......
//   X######X........   .....XXXX.......
// The screen mask keeps what is under the see-through part; the cursor mask
// then lights the fill. Bit 15 is the leftmost pixel.
const uint16_t POINTER_SCREEN_MASK[16] = {0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF,
                                          0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
                                          0x10FF, 0x30FF, 0x787F, 0xF87F};
const uint16_t POINTER_CURSOR_MASK[16] = {0x0000, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800,
                                          0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
                                          0x4600, 0x0600, 0x0300, 0x0000};

namespace {

constexpr uint16_t SHOW_POINTER = 1;
constexpr uint16_t HIDE_POINTER = 2;
constexpr uint16_t GET_POSITION_AND_BUTTONS = 3;

// A driver starts with the pointer hidden, in the middle of its range.
constexpr int16_t START_X = 320;
constexpr int16_t START_Y = 100;

int visibility = -1;  // the pointer is drawn while this is 0
int16_t mouseX = START_X;
int16_t mouseY = START_Y;
uint16_t mouseButtons = 0;
uint32_t reads = 0;

int clip(int value, int limit) {
  return value < 0 ? 0 : (value >= limit ? limit - 1 : value);
}

}  // namespace

bool pointerShown() {
  return config.mousePresent && visibility == 0 && mode != TEXT_MODE;
}
int pointerX() {
  return clip(mouseX, POINTER_RANGE_WIDTH);
}
int pointerY() {
  return clip(mouseY, pointerRangeHeight(mode));
}

uint32_t mouseReads() {
  return reads;
}

void setMouse(int16_t x, int16_t y, uint16_t buttons) {
  if (pointerShown() && (x != mouseX || y != mouseY)) pictureChanged = true;
  mouseX = x;
  mouseY = y;
  mouseButtons = buttons;
}

// Without a driver the interrupt answers nothing: no button, position 0, 0,
// and showing or hiding changes nothing.
void mouseDriver() {
  request(INTERRUPT_COST);
  const bool wasShown = pointerShown();
  switch (regs.ax) {
    case SHOW_POINTER:
      busy();
      if (config.mousePresent && visibility != 0) ++visibility;
      break;
    case HIDE_POINTER:
      busy();
      if (config.mousePresent) --visibility;
      break;
    case GET_POSITION_AND_BUTTONS: {
      const bool present = config.mousePresent;
      ++reads;
      regs.bx = present ? mouseButtons : 0;
      regs.cx = present ? static_cast<uint16_t>(pointerX()) : 0;
      regs.dx = present ? static_cast<uint16_t>(pointerY()) : 0;
      polled(POLL_MOUSE, (static_cast<uint64_t>(regs.bx) << 32) |
                             (static_cast<uint64_t>(regs.cx) << 16) | regs.dx);
      break;
    }
    default:
      busy();
      break;
  }
  if (pointerShown() != wasShown) pictureChanged = true;
}

void resetMouse() {
  visibility = -1;
  mouseX = START_X;
  mouseY = START_Y;
  mouseButtons = 0;
  reads = 0;
}

}  // namespace pc
