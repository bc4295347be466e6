/*
 * Sends teletype, cursor and mode calls through interrupt 10h and checks what they leave in video
 * memory, the registers and the host's recorded speaker events. The cursor is not read directly: a
 * test writes one more character and looks where it lands. Text tests compare character and
 * attribute bytes, while graphics tests compare font rows or the text recognised from the picture.
 * Tests that set no mode rely on the text mode the machine has after power-on.
 */
#include "pc/fonts.h"
#include "unit/pc/machineFixture.h"

namespace {

using VideoBiosTest = MachineTest;

struct TeletypeCase {
  const char* name;
  int startColumn, startRow;
  // Ends at the first zero byte, so no case can send character code 0.
  const char* text;
  // Where a marker written afterwards lands: the cursor the text left.
  int cursorColumn, cursorRow;
  // A cell that must hold a character afterwards (-1: none to check).
  int cellColumn, cellRow;
  uint8_t cellCharacter;
};

// In the first two cases A fills column 79 of row 0, B goes to column 0 of row 1, and the cursor
// is left at column 1 of row 1.
const TeletypeCase TELETYPE_CASES[] = {
    {"wraps after column 80", 79, 0, "AB", 1, 1, 79, 0, 'A'},
    {"wrapped character on the next row", 79, 0, "AB", 1, 1, 0, 1, 'B'},
    {"backspace moves left", 5, 3, "\b\b", 3, 3, -1, -1, 0},
    {"backspace stops at column 1", 0, 3, "\b", 0, 3, -1, -1, 0},
    {"backspace leaves the character", 0, 3, "xy\b", 1, 3, 1, 3, 'y'},
    {"line feed keeps the column", 10, 2, "ab\n", 12, 3, 11, 2, 'b'},
    {"carriage return goes to column 1", 10, 2, "ab\r", 0, 2, 10, 2, 'a'},
    {"line feed then carriage return", 10, 2, "ab\n\rc", 1, 3, 0, 3, 'c'},
    {"escape is a glyph", 0, 0, "\x1b", 1, 0, 0, 0, 0x1B},
    {"bell draws nothing and stays", 7, 7, "\a", 7, 7, 7, 7, ' '},
};

TEST_F(VideoBiosTest, TeletypeInTextMode) {
  for (const TeletypeCase& c : TELETYPE_CASES) {
    SCOPED_TRACE(c.name);
    // Setting the mode clears the screen, so no case finds characters left by the one before.
    setMode(pc::TEXT_MODE);
    moveCursor(c.startColumn, c.startRow);
    teletype(c.text);
    // This check must come before the marker is written: in the "xy\b" case the cursor is back on
    // the y, and the marker replaces it.
    if (c.cellColumn >= 0) {
      EXPECT_EQ(cellCharacter(c.cellColumn, c.cellRow), c.cellCharacter);
    }
    teletype("*");
    EXPECT_EQ(cellCharacter(c.cursorColumn, c.cursorRow), '*');
  }
}

TEST_F(VideoBiosTest, TextModeWritesOnlyTheCharacter) {
  // Row 4, column 6 is cell 326, so its attribute is byte 653.
  pc::pokeByte(0xB800, 2 * (80 * 4 + 6) + 1, 0x1E);
  moveCursor(6, 4);
  teletype("Q");
  EXPECT_EQ(cellCharacter(6, 4), 'Q');
  EXPECT_EQ(cellAttribute(6, 4), 0x1E);
}

TEST_F(VideoBiosTest, ModeSetClearsAndHomesTheCursor) {
  moveCursor(40, 12);
  teletype("x");
  // Spoils the attribute of the first cell, so that 07h there afterwards can only come from the
  // mode set.
  pc::pokeByte(0xB800, 1, 0x4F);
  setMode(pc::TEXT_MODE);
  EXPECT_EQ(cellCharacter(40, 12), ' ');
  EXPECT_EQ(cellAttribute(0, 0), 0x07);
  teletype("*");
  EXPECT_EQ(cellCharacter(0, 0), '*');
}

// The new bottom row takes the attribute of the cell under the cursor.
TEST_F(VideoBiosTest, ScrollAtTheBottomFillsWithTheCursorCellAttribute) {
  moveCursor(0, 1);
  teletype("top");
  // Cell (1, 24) is where the cursor stands once X is written, and the line feed keeps that
  // column. Its attribute 4Fh therefore fills the new row, and also moves up to row 23 with the
  // old one.
  pc::pokeByte(0xB800, 2 * (80 * 24 + 1) + 1, 0x4F);
  moveCursor(0, 24);
  teletype("X\n");
  EXPECT_EQ(cellCharacter(0, 0), 't');
  EXPECT_EQ(cellCharacter(0, 23), 'X');
  EXPECT_EQ(cellAttribute(1, 23), 0x4F);
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(cellCharacter(column, 24), ' ');
    EXPECT_EQ(cellAttribute(column, 24), 0x4F);
  }
  teletype("*");
  EXPECT_EQ(cellCharacter(1, 24), '*');
}

TEST_F(VideoBiosTest, WrapOffTheLastCellScrolls) {
  moveCursor(79, 24);
  // The scroll comes with A itself, not with the next character: A is already on row 23 when B is
  // written at the start of row 24.
  teletype("AB");
  EXPECT_EQ(cellCharacter(79, 23), 'A');
  EXPECT_EQ(cellCharacter(0, 24), 'B');
}

TEST_F(VideoBiosTest, CursorOffTheGridIsHeldAtItsEdge) {
  moveCursor(200, 90);
  teletype("Z");  // and wraps off the last cell, scrolling it up a row
  EXPECT_EQ(cellCharacter(79, 23), 'Z');
}

TEST_F(VideoBiosTest, BellSoundsTheBiosBeepWithoutWaiting) {
  const int64_t start = pc::now();
  teletype("\a");
  // The call must return within a hundredth of a second, although the beep it starts lasts an
  // eighth.
  EXPECT_LT(pc::now() - start, pc::CLOCK_HZ / 100);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_TRUE(host.events[0].on);
  EXPECT_EQ(host.events[0].divisor, 1331);
  const int64_t beepStart = host.events[0].clock;
  // Time moves a whole second on, well past the beep's end. The off event must still carry the
  // clock at which the beep was due to stop, not the later one.
  pc::setNow(beepStart + pc::CLOCK_HZ);
  pc::inPort(0x61);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_FALSE(host.events[1].on);
  EXPECT_EQ(host.events[1].clock, beepStart + pc::CLOCK_HZ / 8);
}

TEST_F(VideoBiosTest, Function1007hChangesNothing) {
  setMode(pc::EGA_MODE);
  // Four different values, so a register that is cleared or overwritten from another shows up.
  pc::regs = {0x1007, 0x0E05, 0x1234, 0x5678};
  pc::interrupt(0x10);
  EXPECT_EQ(pc::regs.ax, 0x1007);
  EXPECT_EQ(pc::regs.bx, 0x0E05);
  EXPECT_EQ(pc::regs.cx, 0x1234);
  EXPECT_EQ(pc::regs.dx, 0x5678);
  EXPECT_EQ(pc::videoMode(), pc::EGA_MODE);
}

// Mode 10h: glyph rows in every plane of BL's colour, zero in the others, so
// a character also blanks whatever its cell held.
TEST_F(VideoBiosTest, EgaTeletypeDrawsTheWholeCellInTheColour) {
  setMode(pc::EGA_MODE);
  // Fills the cell beforehand, so the zeros expected in planes 0 and 2 show that drawing cleared
  // them.
  for (int line = 0; line < 14; ++line) pc::pokeByte(0xA000, line * 80 + 3, 0xFF);
  moveCursor(3, 0);
  // Colour 0Ah is 1010 in binary: planes 1 and 3 take the glyph, planes 0 and 2 take zero.
  teletype("A", 0x0A);
  for (int line = 0; line < 14; ++line) {
    SCOPED_TRACE(line);
    uint8_t planes[pc::VIDEO_MEMORY_CAPACITY];
    pc::videoMemory(planes, sizeof planes);
    const int at = line * 80 + 3;
    const uint8_t glyph = FONT_8X14['A' * 14 + line];
    EXPECT_EQ(planes[at], 0);
    EXPECT_EQ(planes[pc::EGA_SCREEN_BYTES + at], glyph);
    EXPECT_EQ(planes[2 * pc::EGA_SCREEN_BYTES + at], 0);
    EXPECT_EQ(planes[3 * pc::EGA_SCREEN_BYTES + at], glyph);
  }
}

// Mode 6: 8 x 8 cells in the two banks, lit whatever BL holds.
TEST_F(VideoBiosTest, CgaTeletypeDrawsIntoBothBanks) {
  setMode(pc::CGA_MODE);
  moveCursor(2, 1);
  teletype("M", 0);
  for (int line = 0; line < 8; ++line) {
    const int y = 8 + line;
    // Even lines lie in the first bank and odd ones 2000h further on. Line y = 9 gives 2000h + 4 *
    // 80 + 2.
    const int at = (y % 2) * 0x2000 + (y / 2) * 80 + 2;
    EXPECT_EQ(pc::peekByte(0xB800, static_cast<uint16_t>(at)), FONT_8X8['M' * 8 + line]) << line;
  }
}

TEST_F(VideoBiosTest, GraphicsScrollBringsInColourZero) {
  for (uint8_t mode : {uint8_t{6}, uint8_t{0x10}}) {
    SCOPED_TRACE(mode);
    setMode(mode);
    moveCursor(0, 1);
    teletype("row2");
    moveCursor(0, 24);
    // The line feed on row 24 scrolls once, taking "row2" from row 1 to row 0 and "last" to row
    // 23.
    teletype("last\n");
    EXPECT_EQ(screenLine(0), "row2" + std::string(76, ' '));
    EXPECT_EQ(screenLine(23), "last" + std::string(76, ' '));
    EXPECT_EQ(screenLine(24), std::string(80, ' '));
  }
}

}  // namespace
