/*
 * Checks text drawing, row clearing, attribute painting and text colour by reading back what the
 * drawing calls leave in a virtual machine's screen text and raw video memory. The usual order in
 * a test is to choose a mode, place the cursor, write, and then compare through screenRow or
 * videoMemory. The drawing state, such as displayKind and textColour, lives outside the fixture,
 * so each test powers on a host first and resets the video and input state when it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/input.h"
#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "screen/video.h"

namespace {

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::powerOn(host, pc::MachineConfig{}); }
  void TearDown() override {
    resetVideoState();
    resetInputState();
  }

  // Row 1-25 of the screen as the eye reads it, trailing blanks dropped.
  static std::string screenRow(int row) {
    // Refilled by each call; the wanted row is copied into a string before returning, so no caller
    // holds on to the buffer.
    static char text[pc::SCREEN_TEXT_CAPACITY];
    pc::screenText(text, sizeof text);
    std::string all(text);
    size_t start = 0;
    // Skips row - 1 newlines: for row 3, start ends up just after the second one.
    for (int r = 1; r < row; ++r) start = all.find('\n', start) + 1;
    std::string line = all.substr(start, all.find('\n', start) - start);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
    // empty string the cases expect.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  static std::vector<uint8_t> videoMemory() {
    // Starts at the largest size and shrinks to the count returned, so the size also tells the
    // mode: 4000 bytes in text, 16384 in CGA, the full capacity in EGA.
    std::vector<uint8_t> bytes(pc::VIDEO_MEMORY_CAPACITY);
    bytes.resize(pc::videoMemory(bytes.data(), static_cast<int>(bytes.size())));
    return bytes;
  }

  // A member rather than a local of SetUp, so it stays alive through the test body and TearDown.
  headless::VirtualHost host;
};

TEST_F(VideoTest, TextOutputReadsBackAsWritten) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::vector<std::string> rows;  // rows 3 and 4
  };
  const Case cases[] = {
      {"zero", [] { putNumber(0); }, {"    0", ""}},
      {"negative", [] { putNumber(-7); }, {"    -7", ""}},
      {"ten", [] { putNumber(10); }, {"    10", ""}},
      {"largest", [] { putNumber(32767); }, {"    32767", ""}},
      {"smallest", [] { putNumber(-32768); }, {"    -32768", ""}},
      {"label and number", [] { putLabelNumber("Score ", 125); }, {"    Score 125", ""}},
      {"newline returns to column 1", [] { putString("ab\ncd"); }, {"    ab", "cd"}},
      {"first square", [] { putSquareName(1, 1); }, {"    A1", ""}},
      {"last square", [] { putSquareName(19, 19); }, {"    S19", ""}},
      {"square name ends with a space",
       [] {
         // The X's make the trailing space visible: "C12 " covers four of the six and leaves "XX".
         // On an empty row screenRow would trim the space away.
         putString("XXXXXX");
         setTextCursor(5, 3);
         putSquareName(3, 12);
       },
       {"    C12 XX", ""}},
  };
  for (const Case& c : cases) {
    // The mode set has to blank the screen between cases: the newline case leaves "cd" on row 4,
    // and the case after it expects that row empty.
    setVideoMode(pc::TEXT_MODE);
    setTextCursor(5, 3);
    c.write();
    EXPECT_EQ(screenRow(3), c.rows[0]) << c.name;
    EXPECT_EQ(screenRow(4), c.rows[1]) << c.name;
  }
}

// The 21 blanks run on past column 80 into the next row's cursor position
// without writing there; in the graphics modes each blank wipes its cell.
TEST_F(VideoTest, PanelClearPrintLeavesNoTraceOfALongerText) {
  for (int16_t kind : {0, 1, 2}) {
    displayKind = kind;
    enterGraphicsMode();
    setTextCursor(59, 7);
    // The bar in column 59 guards the panel's left edge. The 21 characters printed next fill
    // columns 60 to 80, so the X stands in the last column and a clear one cell short would leave
    // it.
    putChar('|');
    setTextCursor(1, 8);
    putString("next row");
    panelPrint("A much longer text..X", 7);
    ASSERT_EQ(screenRow(7), std::string(58, ' ') + "|A much longer text..X") << kind;
    panelClearPrint("Short", 7);
    EXPECT_EQ(screenRow(7), std::string(58, ' ') + "|Short") << kind;
    EXPECT_EQ(screenRow(8), "next row") << kind;
  }
}

TEST_F(VideoTest, PaintTextAttributesTouchesOnlyTheAttributeBytesOfItsRows) {
  struct Case {
    int16_t row;
    int first, last;  // painted offsets
  };
  // A text row is 80 pairs of character and attribute, 160 bytes. Row 25 starts at 24 * 160 =
  // 3840, so its first attribute is at 3841. Row 0 stands for the whole screen.
  const Case cases[] = {{1, 1, 159}, {25, 3841, 3999}, {0, 1, 3999}};
  for (const Case& c : cases) {
    setVideoMode(pc::TEXT_MODE);
    setTextCursor(1, 1);
    putString("text before");
    paintTextAttributes(0x1E, c.row);
    std::vector<uint8_t> text = videoMemory();
    ASSERT_EQ(text.size(), 4000u);
    for (int offset = 0; offset < 4000; ++offset) {
      bool painted = offset % 2 == 1 && offset >= c.first && offset <= c.last;
      uint8_t expected = painted ? 0x1E : offset % 2 == 1 ? 0x07 : ' ';
      // The 11 characters lie at even offsets 0 to 20 and survive the painting of row 1 or 25.
      if (offset < 22 && offset % 2 == 0 && c.row != 0) {
        expected = static_cast<uint8_t>("text before"[offset / 2]);  // only row 0 clears
      }
      ASSERT_EQ(text[offset], expected) << "row " << c.row << ", offset " << offset;
    }
  }
}

TEST_F(VideoTest, TextWrittenOntoAPaintedRowTakesItsColour) {
  paintTextAttributes(0x4F, 0);
  paintTextAttributes(0x1E, 3);
  setTextCursor(1, 3);
  putString("Hi");
  std::vector<uint8_t> text = videoMemory();
  // Row 3 starts at 2 * 160 = 320, with the attributes of "Hi" at 321 and 323. Offset 1 belongs to
  // row 1, which keeps the colour of the whole-screen painting.
  EXPECT_EQ(text[320], 'H');
  EXPECT_EQ(text[321], 0x1E);
  EXPECT_EQ(text[323], 0x1E);
  EXPECT_EQ(text[1], 0x4F);
  EXPECT_EQ(pc::videoMode(), pc::TEXT_MODE);
}

// The full block lights every pixel of its cell, so the planes it reaches
// name the colour it was drawn in.
TEST_F(VideoTest, TextColourInEgaAndVga) {
  struct Case {
    const char* name;
    std::function<void()> before;
    uint8_t colour;
  };
  const Case cases[] = {
      {"white after entering graphics", [] {}, 15},
      {"selected yellow", [] { selectTextColour(14); }, 14},
      {"kept through cursor moves",
       [] {
         selectTextColour(10);
         setTextCursor(40, 20);
       },
       10},
      {"kept through a mouse read",
       [] {
         selectTextColour(11);
         mouseRead();
       },
       11},
      {"entering graphics again selects white",
       [] {
         selectTextColour(12);
         enterGraphicsMode();
       },
       15},
  };
  for (const Case& c : cases) {
    displayKind = 2;
    // Entering graphics selects white, so no case inherits the colour of the one before it.
    enterGraphicsMode();
    ASSERT_EQ(pc::videoMode(), pc::EGA_MODE);
    c.before();
    setTextCursor(3, 2);
    putChar(0xDB);
    EXPECT_EQ(textColour, c.colour) << c.name;
    std::vector<uint8_t> planes = videoMemory();
    ASSERT_EQ(planes.size(), size_t{pc::VIDEO_MEMORY_CAPACITY});
    for (int plane = 0; plane < 4; ++plane) {
      // Bit p of the colour decides plane p: 14 is 1110 in binary, so plane 0 stays 0x00 and
      // planes 1 to 3 hold 0xFF.
      uint8_t expected = (c.colour >> plane) & 1 ? 0xFF : 0x00;
      // Cells are 14 pixel rows high here, so text row 2 covers pixel rows 14 to 27, and column 3
      // is byte 2 of each.
      for (int pixelRow = 14; pixelRow < 28; ++pixelRow) {
        EXPECT_EQ(planes[plane * pc::EGA_SCREEN_BYTES + pixelRow * pc::BYTES_PER_PIXEL_ROW + 2],
                  expected)
            << c.name << ", plane " << plane << ", row " << pixelRow;
      }
    }
  }
}

TEST_F(VideoTest, TextColourInCgaChangesNothing) {
  displayKind = 0;
  enterGraphicsMode();
  ASSERT_EQ(pc::videoMode(), pc::CGA_MODE);
  uint16_t bx = pc::regs.bx;
  selectTextColour(14);
  EXPECT_EQ(textColour, 0);
  EXPECT_EQ(pc::regs.bx, bx);
  setTextCursor(3, 2);
  putChar(0xDB);
  std::vector<uint8_t> bitmap = videoMemory();
  ASSERT_EQ(bitmap.size(), 16384u);
  for (int pixelRow = 8; pixelRow < 16; ++pixelRow) {
    // Even pixel rows lie in the first half of the bitmap and odd ones from 0x2000, 80 bytes each:
    // row 9 gives 4 * 80 + 0x2000 + 2 = 8514.
    int offset = (pixelRow / 2) * 80 + (pixelRow % 2) * 0x2000 + 2;
    EXPECT_EQ(bitmap[offset], 0xFF) << "row " << pixelRow;
  }
}

}  // namespace
