// The video BIOS (INT 10h): mode set, cursor position and teletype output
// with code page 437 glyphs in all three modes, scrolling at the bottom row.
#include <cstring>

#include "pc/fonts.h"
#include "pc/machine.h"
#include "pc/machineState.h"

namespace pc {

VideoMode mode = TEXT_MODE;
int cursorColumn = 0;
int cursorRow = 0;

namespace {

constexpr uint8_t SET_MODE = 0x00;
constexpr uint8_t SET_CURSOR = 0x02;
constexpr uint8_t TELETYPE = 0x0E;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t BS = 0x08;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t BLANK = 0x20;
constexpr uint8_t CLEAR_ATTRIBUTE = 0x07;
constexpr int TEXT_ROW_BYTES = TEXT_COLUMNS * 2;

void clearScreen() {
  if (mode == TEXT_MODE) {
    for (int at = 0; at < CGA_MEMORY_SIZE; at += 2) {
      cgaMemory[at] = BLANK;
      cgaMemory[at + 1] = CLEAR_ATTRIBUTE;
    }
  } else if (mode == CGA_MODE) {
    std::memset(cgaMemory, 0, sizeof cgaMemory);
  } else {
    std::memset(egaPlanes, 0, sizeof egaPlanes);
  }
}

void setMode(uint8_t newMode) {
  if (newMode != TEXT_MODE && newMode != CGA_MODE && newMode != EGA_MODE) return;
  mode = static_cast<VideoMode>(newMode);
  mapMask = 0x0F;
  clearScreen();
  cursorColumn = 0;
  cursorRow = 0;
  pictureChanged = true;
}

void moveCursor(int column, int row) {
  if (mode == TEXT_MODE && (column != cursorColumn || row != cursorRow)) pictureChanged = true;
  cursorColumn = column;
  cursorRow = row;
}

void drawGlyph(uint8_t character, uint8_t colour) {
  if (mode == TEXT_MODE) {
    cgaMemory[(cursorRow * TEXT_COLUMNS + cursorColumn) * 2] = character;
  } else if (mode == CGA_MODE) {
    for (int line = 0; line < 8; ++line) {
      cgaMemory[cgaRowOffset(cursorRow * 8 + line) + cursorColumn] = FONT_8X8[character * 8 + line];
    }
  } else {
    // Each plane takes the glyph where its bit of the colour is set and blanks
    // elsewhere: a line of the glyph spreads to the four planes' bytes of one
    // word, plane n in its byte n, and the colour keeps the planes it reaches.
    const uint8_t* glyph = FONT_8X14 + character * 14;
    const int top = cursorRow * 14 * BYTES_PER_PIXEL_ROW + cursorColumn;
    uint32_t planes = 0;
    for (int plane = 0; plane < 4; ++plane) {
      if (((colour >> plane) & 1) != 0) planes |= 0xFFu << (8 * plane);
    }
    for (int line = 0; line < 14; ++line) {
      const uint32_t spread = glyph[line] * 0x01010101u & planes;
      const int at = top + line * BYTES_PER_PIXEL_ROW;
      for (int plane = 0; plane < 4; ++plane)
        egaPlanes[plane][at] = static_cast<uint8_t>(spread >> (8 * plane));
    }
  }
  pictureChanged = true;
}

// The new bottom row of text takes the attribute of the cell under the
// cursor, as the PC BIOS does; in graphics it is colour 0.
void scrollUp() {
  if (mode == TEXT_MODE) {
    const uint8_t fill = cgaMemory[(cursorRow * TEXT_COLUMNS + cursorColumn) * 2 + 1];
    std::memmove(cgaMemory, cgaMemory + TEXT_ROW_BYTES, TEXT_SCREEN_BYTES - TEXT_ROW_BYTES);
    for (int at = TEXT_SCREEN_BYTES - TEXT_ROW_BYTES; at < TEXT_SCREEN_BYTES; at += 2) {
      cgaMemory[at] = BLANK;
      cgaMemory[at + 1] = fill;
    }
  } else if (mode == CGA_MODE) {
    for (int y = 0; y < 200; ++y) {
      uint8_t* row = cgaMemory + cgaRowOffset(y);
      if (y + 8 < 200) {
        std::memcpy(row, cgaMemory + cgaRowOffset(y + 8), BYTES_PER_PIXEL_ROW);
      } else {
        std::memset(row, 0, BYTES_PER_PIXEL_ROW);
      }
    }
  } else {
    const int shift = 14 * BYTES_PER_PIXEL_ROW;
    for (auto& plane : egaPlanes) {
      std::memmove(plane, plane + shift, EGA_SCREEN_BYTES - shift);
      std::memset(plane + EGA_SCREEN_BYTES - shift, 0, shift);
    }
  }
  pictureChanged = true;
}

void lineFeed() {
  if (cursorRow + 1 < TEXT_ROWS) {
    moveCursor(cursorColumn, cursorRow + 1);
  } else {
    scrollUp();
  }
}

void teletype(uint8_t character, uint8_t colour) {
  switch (character) {
    case BEL:
      startBeep();
      return;
    case BS:
      if (cursorColumn > 0) moveCursor(cursorColumn - 1, cursorRow);
      return;
    case LF:
      lineFeed();
      return;
    case CR:
      moveCursor(0, cursorRow);
      return;
    default:
      drawGlyph(character, colour);
      if (cursorColumn + 1 < TEXT_COLUMNS) {
        moveCursor(cursorColumn + 1, cursorRow);
      } else {
        moveCursor(0, cursorRow);
        lineFeed();
      }
      return;
  }
}

int64_t costOf(uint8_t function) {
  if (function == SET_MODE) return SET_MODE_COST;
  if (function == TELETYPE) return TELETYPE_COST;
  return INTERRUPT_COST;
}

}  // namespace

// Every other function, 1007h included, changes nothing that is seen and
// leaves the registers as they were.
void videoBios() {
  const uint8_t function = highByte(regs.ax);
  busyRequest(costOf(function));
  switch (function) {
    case SET_MODE:
      setMode(lowByte(regs.ax));
      break;
    case SET_CURSOR:
      // Positions off the 80 x 25 grid are held at its edge, so teletype
      // output always lands on the screen.
      moveCursor(lowByte(regs.dx) < TEXT_COLUMNS ? lowByte(regs.dx) : TEXT_COLUMNS - 1,
                 highByte(regs.dx) < TEXT_ROWS ? highByte(regs.dx) : TEXT_ROWS - 1);
      break;
    case TELETYPE:
      teletype(lowByte(regs.ax), lowByte(regs.bx));
      break;
    default:
      break;
  }
}

void resetVideoBios() {
  mode = TEXT_MODE;
  mapMask = 0x0F;
  clearScreen();
  cursorColumn = 0;
  cursorRow = 0;
}

VideoMode videoMode() {
  return mode;
}

}  // namespace pc
