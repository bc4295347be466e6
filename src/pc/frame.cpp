// The displayed picture: video memory of the current mode as palette indices,
// with the text cursor and attribute blink in mode 3 and the mouse pointer on
// top in the graphics modes.
#include <array>
#include <cstring>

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

// Eight pixels at a time: a byte of bits spread to eight bytes, the leftmost
// (bit 7) first in memory, each 0 or 1. A picture is drawn some ten times a
// second and spreading bit by bit cost most of its time.
using Spread = std::array<uint64_t, 256>;
const Spread& spreadBits() {
  static const Spread table = [] {
    Spread made{};
    for (unsigned bits = 0; bits < 256; ++bits) {
      uint8_t pixels[8];
      for (int x = 0; x < 8; ++x) pixels[x] = (bits >> (7 - x)) & 1;
      std::memcpy(&made[bits], pixels, sizeof pixels);
    }
    return made;
  }();
  return table;
}

// The same byte in all eight of a word's bytes.
constexpr uint64_t everyByte(uint8_t value) {
  return value * 0x0101010101010101ull;
}

void putEight(uint8_t* out, uint64_t pixels) {
  std::memcpy(out, &pixels, sizeof pixels);
}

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
  const Spread& spread = spreadBits();
  const int width = frame.width;
  uint8_t* out = frame.pixels;
  struct Cell {
    const uint8_t* glyph;
    uint8_t foreground;
    uint8_t background;
    bool joins;
  };
  Cell cells[TEXT_COLUMNS];
  for (int row = 0; row < TEXT_ROWS; ++row) {
    const uint8_t* memory = cgaMemory + row * TEXT_COLUMNS * 2;
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      const uint8_t character = memory[column * 2];
      const uint8_t attribute = memory[column * 2 + 1];
      Cell& cell = cells[column];
      cell.glyph = FONT_8X16 + character * CELL_HEIGHT;
      cell.background = (attribute >> 4) & 0x07;
      cell.foreground = attribute & 0x0F;
      if ((attribute & BLINK_BIT) != 0 && !blinkVisible) cell.foreground = cell.background;
      cell.joins = character >= 0xC0 && character <= 0xDF;
    }
    for (int line = 0; line < CELL_HEIGHT; ++line) {
      for (const Cell& cell : cells) {
        const unsigned bits = cell.glyph[line];
        const uint64_t lit = spread[bits] * 0xFF;
        putEight(out, (everyByte(cell.foreground) & lit) | (everyByte(cell.background) & ~lit));
        out[8] = cell.joins && (bits & 1) != 0 ? cell.foreground : cell.background;
        out += CELL_WIDTH;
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
  const Spread& spread = spreadBits();
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* in = cgaMemory + cgaRowOffset(y);
    uint8_t* out = frame.pixels + y * frame.width;
    for (int column = 0; column < BYTES_PER_PIXEL_ROW; ++column, out += 8)
      putEight(out, spread[in[column]] * WHITE);
  }
}

void renderEga(Frame& frame) {
  const Spread& spread = spreadBits();
  for (int y = 0; y < frame.height; ++y) {
    const int row = y * BYTES_PER_PIXEL_ROW;
    uint8_t* out = frame.pixels + y * frame.width;
    // Plane n gives bit n of each pixel's colour; a shift of at most 3
    // keeps every pixel's bits within its own byte.
    for (int column = 0; column < BYTES_PER_PIXEL_ROW; ++column, out += 8) {
      putEight(out, spread[egaPlanes[0][row + column]] | spread[egaPlanes[1][row + column]] << 1 |
                        spread[egaPlanes[2][row + column]] << 2 |
                        spread[egaPlanes[3][row + column]] << 3);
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
