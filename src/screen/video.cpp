#include "screen/video.h"

#include "pc/machine.h"

int16_t displayKind = 0;
uint8_t textColour = 0;
uint16_t videoBase = 0;

namespace {

// Mode 3 text memory, whatever graphics memory videoBase names.
constexpr uint16_t TEXT_SEGMENT = 0xB800;
constexpr uint8_t VIDEO_BIOS = 0x10;
constexpr int PANEL_WIDTH = 80 - PANEL_COLUMN + 1;

}  // namespace

void setVideoMode(pc::VideoMode mode) {
  pc::regs.ax = static_cast<uint16_t>(mode & 0xFF);  // AH = 00h, AL = mode
  pc::interrupt(VIDEO_BIOS);
}

void enterGraphicsMode() {
  if (displayKind != DISPLAY_CGA) {
    videoBase = 0xA000;
    setVideoMode(pc::EGA_MODE);
    selectTextColour(15);
  } else {
    videoBase = 0xB800;
    setVideoMode(pc::CGA_MODE);
  }
}

// The colour reaches the screen through BL of every later teletype call;
// function 1007h itself changes nothing that is seen.
void selectTextColour(int16_t colour) {
  if (displayKind == DISPLAY_CGA) return;
  textColour = static_cast<uint8_t>(colour);
  pc::regs.ax = 0x1007;
  pc::setLowByte(pc::regs.bx, textColour);
  pc::interrupt(VIDEO_BIOS);
}

void paintTextAttributes(uint8_t attribute, int16_t row) {
  if (row != 0) {
    for (int offset = row * 160 - 159; offset <= row * 160 - 1; offset += 2) {
      pc::pokeByte(TEXT_SEGMENT, static_cast<uint16_t>(offset), attribute);
    }
    return;
  }
  setVideoMode(pc::TEXT_MODE);
  for (int offset = 1; offset <= 3999; offset += 2) {
    pc::pokeByte(TEXT_SEGMENT, static_cast<uint16_t>(offset), attribute);
  }
}

// Page 0 always: BH is written here and nowhere else.
void setTextCursor(int16_t column, int16_t row) {
  pc::setHighByte(pc::regs.ax, 0x02);
  pc::setHighByte(pc::regs.bx, 0);
  pc::setHighByte(pc::regs.dx, static_cast<uint8_t>(row - 1));
  pc::setLowByte(pc::regs.dx, static_cast<uint8_t>(column - 1));
  pc::interrupt(VIDEO_BIOS);
}

// Only AH and AL: the page in BH and the colour in BL stay as last set.
void putChar(uint8_t character) {
  pc::regs.ax = static_cast<uint16_t>(0x0E00 | character);
  pc::interrupt(VIDEO_BIOS);
}

void putString(const char* text) {
  for (; *text != '\0'; ++text) {
    putChar(static_cast<uint8_t>(*text));
    if (*text == '\n') putChar('\r');
  }
}

// Worked in int, so -32768 comes out as itself instead of overflowing.
void putNumber(int16_t value) {
  if (value == 0) {
    putChar('0');
    return;
  }
  int rest = value;
  if (rest < 0) {
    putChar('-');
    rest = -rest;
  }
  char digits[5];
  int count = 0;
  while (rest != 0) {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  while (count > 0) putChar(static_cast<uint8_t>(digits[--count]));
}

void putLabelNumber(const char* label, int16_t value) {
  putString(label);
  putNumber(value);
}

void panelPrint(const char* text, int16_t row) {
  setTextCursor(PANEL_COLUMN, row);
  putString(text);
}

// In the graphics modes a space blanks its whole cell, so this wipes what a
// longer text left there.
void panelClearPrint(const char* text, int16_t row) {
  setTextCursor(PANEL_COLUMN, row);
  for (int i = 0; i < PANEL_WIDTH; ++i) putChar(' ');
  setTextCursor(PANEL_COLUMN, row);
  putString(text);
}

void putSquareName(int16_t column, int16_t row) {
  putChar(static_cast<uint8_t>(column + 64));
  putNumber(row);
  putChar(' ');
}

void resetVideoState() {
  displayKind = DISPLAY_CGA;
  textColour = 0;
  videoBase = 0;
}
