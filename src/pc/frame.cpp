// The displayed picture: video memory of the current mode as palette indices,
// with the text cursor and attribute blink in mode 3 and the mouse pointer on
// top in the graphics modes.
#include "pc/fonts.h"
#include "pc/machineState.h"

namespace pc {

const Rgb PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

bool pictureChanged = true;

namespace {

constexpr int CELL_WIDTH = 9;
constexpr int CELL_HEIGHT = 16;
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;
constexpr uint8_t BLINK_BIT = 0x80;
constexpr uint8_t WHITE = 15;

bool renderedCursorOn = false;
bool renderedBlinkOn = false;

// The cursor is on for 8 frames and off for 8; blinking characters show for
// 16 frames and hide for 16.
bool cursorOn(int64_t frame) {
  return (frame / 8) % 2 == 0;
}
bool blinkOn(int64_t frame) {
  return (frame / 16) % 2 == 0;
}

bool anyBlinkingAttribute() {
  for (int at = 1; at < TEXT_SCREEN_BYTES; at += 2) {
    if ((cgaMemory[at] & BLINK_BIT) != 0) return true;
  }
  return false;
}

// Line-drawing characters C0h-DFh carry their eighth column into the ninth,
// so boxes join up; every other character has a background ninth column.
void renderText(Frame& frame, int64_t frameCount) {
  const bool blinkVisible = blinkOn(frameCount);
  const int width = frame.width;
  uint8_t* out = frame.pixels;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    const uint8_t* cells = cgaMemory + row * TEXT_COLUMNS * 2;
    for (int line = 0; line < CELL_HEIGHT; ++line) {
      for (int column = 0; column < TEXT_COLUMNS; ++column, out += CELL_WIDTH) {
        const uint8_t character = cells[column * 2];
        const uint8_t attribute = cells[column * 2 + 1];
        const uint8_t background = (attribute >> 4) & 0x07;
        uint8_t foreground = attribute & 0x0F;
        if ((attribute & BLINK_BIT) != 0 && !blinkVisible) foreground = background;
        const unsigned bits = FONT_8X16[character * CELL_HEIGHT + line];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80u >> x)) != 0 ? foreground : background;
        const bool joins = character >= 0xC0 && character <= 0xDF;
        out[8] = joins && (bits & 1) != 0 ? foreground : background;
      }
    }
  }
  if (!cursorOn(frameCount)) return;
  const uint8_t colour = cgaMemory[(cursorRow * TEXT_COLUMNS + cursorColumn) * 2 + 1] & 0x0F;
  for (int line = CURSOR_FIRST_LINE; line <= CURSOR_LAST_LINE; ++line) {
    uint8_t* out =
        frame.pixels + (cursorRow * CELL_HEIGHT + line) * width + cursorColumn * CELL_WIDTH;
    for (int x = 0; x < CELL_WIDTH; ++x) out[x] = colour;
  }
}

void renderCga(Frame& frame) {
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* in = cgaMemory + cgaRowOffset(y);
    uint8_t* out = frame.pixels + y * frame.width;
    for (int column = 0; column < BYTES_PER_PIXEL_ROW; ++column, out += 8) {
      const unsigned bits = in[column];
      for (int x = 0; x < 8; ++x) out[x] = ((bits >> (7 - x)) & 1) != 0 ? WHITE : 0;
    }
  }
}

void renderEga(Frame& frame) {
  for (int y = 0; y < frame.height; ++y) {
    const int row = y * BYTES_PER_PIXEL_ROW;
    uint8_t* out = frame.pixels + y * frame.width;
    for (int column = 0; column < BYTES_PER_PIXEL_ROW; ++column, out += 8) {
      const unsigned p0 = egaPlanes[0][row + column];
      const unsigned p1 = egaPlanes[1][row + column];
      const unsigned p2 = egaPlanes[2][row + column];
      const unsigned p3 = egaPlanes[3][row + column];
      for (int x = 0; x < 8; ++x) {
        const int bit = 7 - x;
        out[x] = static_cast<uint8_t>(((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                                      (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3));
      }
    }
  }
}

// As the PC drivers draw it: what is there, ANDed with the screen mask, then
// XORed with the cursor mask, every colour bit alike.
void renderPointer(Frame& frame) {
  const int left = pointerX();
  const int top = pointerY();
  for (int row = 0; row < 16 && top + row < frame.height; ++row) {
    uint8_t* out = frame.pixels + (top + row) * frame.width;
    for (int column = 0; column < 16 && left + column < frame.width; ++column) {
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
      uint8_t& pixel = out[left + column];
      if ((POINTER_SCREEN_MASK[row] & bit) == 0) pixel = 0;
      if ((POINTER_CURSOR_MASK[row] & bit) != 0) pixel ^= WHITE;
    }
  }
}

}  // namespace

bool frameChanged() {
  if (pictureChanged) return true;
  if (mode != TEXT_MODE) return false;
  const int64_t frameCount = frameNumber(machineClock);
  if (cursorOn(frameCount) != renderedCursorOn) return true;
  return blinkOn(frameCount) != renderedBlinkOn && anyBlinkingAttribute();
}

void renderFrame(Frame& frame) {
  const int64_t frameCount = frameNumber(machineClock);
  if (mode == TEXT_MODE) {
    frame.width = TEXT_COLUMNS * CELL_WIDTH;
    frame.height = TEXT_ROWS * CELL_HEIGHT;
    renderText(frame, frameCount);
  } else if (mode == CGA_MODE) {
    frame.width = 640;
    frame.height = 200;
    renderCga(frame);
  } else {
    frame.width = 640;
    frame.height = 350;
    renderEga(frame);
  }
  if (pointerShown()) renderPointer(frame);
  renderedCursorOn = cursorOn(frameCount);
  renderedBlinkOn = blinkOn(frameCount);
  pictureChanged = false;
}

void resetFrame() {
  pictureChanged = true;
  renderedCursorOn = false;
  renderedBlinkOn = false;
}

}  // namespace pc
