#include <algorithm>

#include "pc/codePage437.h"
#include "pc/fonts.h"
#include "unit/pc/machineFixture.h"

namespace {

using FrameTest = MachineTest;

pc::Frame frame;

int64_t frameStart(int64_t n) {
  return n * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
}

uint8_t pixel(int x, int y) {
  return frame.pixels[y * frame.width + x];
}

TEST_F(FrameTest, SizeFollowsTheMode) {
  struct Case {
    uint8_t mode;
    int width, height;
  };
  const Case cases[] = {{3, 720, 400}, {6, 640, 200}, {0x10, 640, 350}};
  for (const Case& c : cases) {
    setMode(c.mode);
    pc::renderFrame(frame);
    EXPECT_EQ(frame.width, c.width) << int{c.mode};
    EXPECT_EQ(frame.height, c.height) << int{c.mode};
  }
}

// 9 x 16 cells: foreground and background from the attribute, the ninth
// column copying the eighth only for the line-drawing codes C0h-DFh.
TEST_F(FrameTest, TextCellsUseTheAttributeAndTheNinthColumnRule) {
  moveCursor(0, 10);              // the blinking cursor stays clear of the cells looked at
  pc::pokeByte(0xB800, 0, 0xC4);  // ─, lit across all eight columns on its middle line
  pc::pokeByte(0xB800, 1, 0x1E);
  pc::pokeByte(0xB800, 2, 0xDB);  // █ (in C0h-DFh)
  pc::pokeByte(0xB800, 3, 0x2F);
  pc::pokeByte(0xB800, 4, 0xB0);  // ░ (outside)
  pc::pokeByte(0xB800, 5, 0x07);
  pc::renderFrame(frame);
  int line = 0;
  while ((FONT_8X16[0xC4 * 16 + line] & 1) == 0) ++line;
  EXPECT_EQ(pixel(0, line), 14);
  EXPECT_EQ(pixel(8, line), 14);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(9 + 8, 5), 15);
  EXPECT_EQ(pixel(18 + 8, 5), 0);
}

TEST_F(FrameTest, CursorBlinksEveryEightFrames) {
  pc::pokeByte(0xB800, 2 * (80 * 2 + 4) + 1, 0x1C);
  moveCursor(4, 2);
  struct Case {
    int64_t frame;
    bool on;
  };
  const Case cases[] = {{16, true}, {23, true}, {24, false}, {31, false}, {32, true}};
  for (const Case& c : cases) {
    pc::setNow(frameStart(c.frame));
    pc::renderFrame(frame);
    const int x = 4 * 9, y = 2 * 16;
    const uint8_t lit = c.on ? 12 : 1;
    EXPECT_EQ(pixel(x, y + 13), lit) << c.frame;
    EXPECT_EQ(pixel(x + 8, y + 14), lit) << c.frame;
    EXPECT_EQ(pixel(x, y + 12), 1) << c.frame;
    EXPECT_EQ(pixel(x, y + 15), 1) << c.frame;
  }
}

TEST_F(FrameTest, BlinkingAttributeHidesTheCharacterHalfTheTime) {
  moveCursor(0, 10);
  pc::pokeByte(0xB800, 0, 0xDB);
  pc::pokeByte(0xB800, 1, 0x9E);  // blink, background 1, foreground 14
  pc::setNow(frameStart(32));
  pc::renderFrame(frame);
  EXPECT_EQ(pixel(3, 3), 14);
  EXPECT_FALSE(pc::frameChanged());
  pc::setNow(frameStart(48));
  EXPECT_TRUE(pc::frameChanged());
  pc::renderFrame(frame);
  EXPECT_EQ(pixel(3, 3), 1);
}

TEST_F(FrameTest, FrameChangedTracksWhatIsSeen) {
  setMode(pc::EGA_MODE);
  pc::renderFrame(frame);
  EXPECT_FALSE(pc::frameChanged());
  pc::setNow(frameStart(100));
  EXPECT_FALSE(pc::frameChanged());  // no cursor in graphics
  pc::pokeByte(0xB800, 0, 0xFF);     // memory the mode does not show
  EXPECT_FALSE(pc::frameChanged());
  pc::pokeByte(0xA000, 0, 0x00);  // the same value again
  EXPECT_FALSE(pc::frameChanged());
  pc::pokeByte(0xA000, 0, 0x81);
  EXPECT_TRUE(pc::frameChanged());
  pc::renderFrame(frame);
  pc::setMouse(10, 10, 0);  // hidden pointer
  EXPECT_FALSE(pc::frameChanged());
  mouseCall(1);
  EXPECT_TRUE(pc::frameChanged());
  pc::renderFrame(frame);
  pc::setMouse(11, 10, 0);
  EXPECT_TRUE(pc::frameChanged());
  pc::renderFrame(frame);
  setMode(pc::TEXT_MODE);
  EXPECT_TRUE(pc::frameChanged());
  pc::renderFrame(frame);
  moveCursor(5, 5);
  EXPECT_TRUE(pc::frameChanged());
}

// Drawn only while the counter is 0 and only in graphics, over the picture
// and never into video memory: outline black, fill XORed, the rest untouched.
TEST_F(FrameTest, PointerDrawnOnlyAtCounterZeroInGraphics) {
  setMode(pc::CGA_MODE);
  for (int at = 0; at < 0x4000; ++at) pc::pokeByte(0xB800, static_cast<uint16_t>(at), 0xFF);
  pc::setMouse(100, 51, 0);
  struct Step {
    uint16_t function;
    bool drawn;
  };
  const Step steps[] = {{1, true},  {1, true}, {2, false}, {2, false},
                        {1, false}, {1, true}, {3, true}};
  for (const Step& step : steps) {
    mouseCall(step.function);
    pc::renderFrame(frame);
    EXPECT_EQ(pixel(100, 51), step.drawn ? 0 : 15);  // tip: outline
    EXPECT_EQ(pixel(103, 54), step.drawn ? 0 : 15);  // outline of the fourth row
    EXPECT_EQ(pixel(110, 51), 15);                   // beside the arrow
  }
  EXPECT_EQ(pc::peekByte(0xB800, 80 * 25 + 12), 0xFF);
  setMode(pc::TEXT_MODE);
  pc::renderFrame(frame);
  EXPECT_EQ(pixel(100, 51), 0);  // blank text screen, no pointer
  setMode(pc::EGA_MODE);
  pc::setMouse(636, 347, 0);  // clipped at the edges, not wrapped
  pc::renderFrame(frame);
  EXPECT_EQ(pixel(637, 349), 15);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(FrameTest, ScreenTextInTextMode) {
  moveCursor(0, 0);
  teletype("Caf\x82 \xC9\xCD\xBB");
  pc::pokeByte(0xB800, 2 * 79, 0);  // code 0 reads as a space
  EXPECT_EQ(screenLine(0), "Café ╔═╗" + std::string(72, ' '));
  const std::string all = screen();
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 24);
}

TEST_F(FrameTest, ScreenTextMatchesGlyphsInGraphics) {
  for (uint8_t mode : {uint8_t{6}, uint8_t{0x10}}) {
    SCOPED_TRACE(int{mode});
    setMode(mode);
    moveCursor(60, 3);
    teletype("Score: 12 \x1b", 0x0E);
    pc::pokeByte(mode == 6 ? 0xB800 : 0xA000, 5, 0x3C);  // a board byte, no glyph
    EXPECT_EQ(screenLine(3), std::string(60, ' ') + "Score: 12 ←" + std::string(9, ' '));
    EXPECT_EQ(screenLine(0).substr(0, 10), "     ░  ");
  }
}

// Every glyph of both fonts reads as the lowest code drawn the same, as a
// search of the whole font would find it (blank glyphs read as spaces).
TEST_F(FrameTest, ScreenTextFindsEveryGlyph) {
  for (uint8_t mode : {uint8_t{6}, uint8_t{0x10}}) {
    SCOPED_TRACE(int{mode});
    setMode(mode);
    const int height = mode == 6 ? 8 : 14;
    const uint8_t* font = mode == 6 ? FONT_8X8 : FONT_8X14;
    const auto blank = [&](int code) {
      return std::all_of(font + code * height, font + (code + 1) * height,
                         [](uint8_t line) { return line == 0; });
    };
    std::string expected[4];
    int drawn = 0;
    for (int code = 1; code < 256; ++code) {
      // The teletype moves the cursor for these instead of drawing them.
      if (code == 7 || code == 8 || code == 10 || code == 13) continue;
      const int row = drawn / 64;
      if (drawn % 64 == 0) moveCursor(0, row);
      teletype(std::string(1, static_cast<char>(code)));
      int reads = 0x20;
      if (!blank(code)) {
        reads = 0;
        while (
            !std::equal(font + reads * height, font + (reads + 1) * height, font + code * height))
          ++reads;
        if (reads == 0) reads = 0x20;
      }
      char bytes[4];
      expected[row].append(bytes, cp437ToUtf8(static_cast<uint8_t>(reads), bytes));
      ++drawn;
    }
    for (int row = 0; row < 4; ++row) {
      const int cells = row < 3 ? 64 : drawn - 3 * 64;
      EXPECT_EQ(screenLine(row), expected[row] + std::string(80 - cells, ' ')) << "row " << row;
    }
  }
}

TEST_F(FrameTest, ScreenTextStopsAtTheCapacity) {
  teletype("\xC9\xCD");
  char small[6];
  EXPECT_EQ(pc::screenText(small, sizeof small), 3);
  EXPECT_EQ(std::string(small), "╔");
  static char text[pc::SCREEN_TEXT_CAPACITY];
  EXPECT_EQ(pc::screenText(text, sizeof text), 25 * 80 + 24 + 4);
  // The widest screen there is, every cell a three-byte glyph, fits whole.
  for (int cell = 0; cell < 80 * 25; ++cell) {
    pc::pokeByte(0xB800, static_cast<uint16_t>(cell * 2), 0xC9);
  }
  EXPECT_EQ(pc::screenText(text, sizeof text), pc::SCREEN_TEXT_CAPACITY - 1);
  EXPECT_EQ(std::string(text + pc::SCREEN_TEXT_CAPACITY - 4), "╔");
}

TEST_F(FrameTest, VideoMemoryOfEachMode) {
  static uint8_t memory[pc::VIDEO_MEMORY_CAPACITY];
  EXPECT_EQ(pc::videoMemory(memory, sizeof memory), 4000);
  EXPECT_EQ(memory[0], ' ');
  EXPECT_EQ(memory[1], 0x07);
  setMode(pc::CGA_MODE);
  EXPECT_EQ(pc::videoMemory(memory, sizeof memory), 16384);
  setMode(pc::EGA_MODE);
  EXPECT_EQ(pc::videoMemory(memory, sizeof memory), 4 * 28000);
  EXPECT_EQ(pc::videoMemory(memory, 100), 100);
}

}  // namespace
