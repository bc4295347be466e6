#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "pc/codePage437.h"
#include "pc/fonts.h"

namespace {

struct Font {
  const uint8_t* glyphs;
  int height;
};

const Font FONTS[] = {{FONT_8X8, 8}, {FONT_8X14, 14}, {FONT_8X16, 16}};

std::vector<uint8_t> glyph(const Font& font, int code) {
  const uint8_t* rows = font.glyphs + code * font.height;
  return std::vector<uint8_t>(rows, rows + font.height);
}

bool isBlank(const std::vector<uint8_t>& rows) {
  for (uint8_t row : rows) {
    if (row != 0) return false;
  }
  return true;
}

TEST(Fonts, LetterAHasItsShapeInEverySize) {
  // The apex and the crossbar, found at the rows each font puts them: a wrong
  // stride between glyphs or a mirrored bit order shows here.
  EXPECT_EQ(glyph(FONTS[0], 'A'),
            (std::vector<uint8_t>{0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}));
  const std::vector<uint8_t> tall = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6,
                                     0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00};
  EXPECT_EQ(glyph(FONTS[1], 'A'), tall);
  std::vector<uint8_t> tallest = tall;
  tallest.insert(tallest.end(), {0x00, 0x00});
  EXPECT_EQ(glyph(FONTS[2], 'A'), tallest);
}

TEST(Fonts, BlocksAndBlanksInEverySize) {
  for (const Font& font : FONTS) {
    SCOPED_TRACE(font.height);
    for (int code : {0x00, 0x20, 0xFF}) EXPECT_TRUE(isBlank(glyph(font, code))) << code;
    for (int r = 0; r < font.height; ++r) {
      EXPECT_EQ(glyph(font, 0xDB)[r], 0xFF) << "full block row " << r;
      EXPECT_EQ(glyph(font, 0xDD)[r], 0xF0) << "left half block row " << r;
      EXPECT_EQ(glyph(font, 0xDE)[r], 0x0F) << "right half block row " << r;
    }
  }
}

TEST(Fonts, EveryCharacterIsToldApartByItsLook) {
  // Reading a graphics screen back as text matches cells against these
  // glyphs, so no two characters may share one: the source fonts draw ║ as │
  // and ▲ as ↑, and lack ► ◄ ₧ ⌐ ∞ ∩ ≡ in places; those are drawn for us.
  for (const Font& font : FONTS) {
    SCOPED_TRACE(font.height);
    std::set<std::vector<uint8_t>> seen;
    for (int code = 0; code < 256; ++code) {
      const std::vector<uint8_t> rows = glyph(font, code);
      if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
      EXPECT_FALSE(isBlank(rows)) << "code " << code;
      EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " repeats a glyph";
    }
  }
}

TEST(CodePage437, Utf8OfSampleCodes) {
  const struct {
    uint8_t code;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x41, "A"}, {0x01, "☺"}, {0x10, "►"}, {0x7F, "⌂"},
      {0xB0, "░"}, {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFF, "\xC2\xA0"},
  };
  for (const auto& c : cases) {
    char out[3] = {};
    const int length = cp437ToUtf8(c.code, out);
    EXPECT_EQ(std::string(out, length), c.utf8) << "code " << int(c.code);
  }
}

TEST(CodePage437, EveryCodeHasItsOwnCharacterAndDecodesBack) {
  std::set<uint16_t> seen;
  for (int code = 0; code < 256; ++code) {
    const uint16_t u = CP437_UNICODE[code];
    if (code != 0x20) {  // the space, like code 0, is U+0020
      EXPECT_TRUE(seen.insert(u).second) << "code " << code;
    }
    char out[3];
    const int length = cp437ToUtf8(static_cast<uint8_t>(code), out);
    // Decode by hand: the longest form here is three bytes.
    const auto b = [&](int i) { return static_cast<unsigned>(static_cast<uint8_t>(out[i])); };
    unsigned decoded = 0;
    if (length == 1) decoded = b(0);
    if (length == 2) decoded = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (length == 3) decoded = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    EXPECT_EQ(decoded, u) << "code " << code;
    EXPECT_EQ(length, u < 0x80 ? 1 : u < 0x800 ? 2 : 3) << "code " << code;
  }
}

}  // namespace
