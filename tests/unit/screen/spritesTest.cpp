// The sprite sets: the two CGA sets whose bytes are fixed, and the
// pixel facts of the drawn sets that the board and menu layouts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "screen/sprites.h"

namespace {

struct SetShape {
  const uint8_t* data;
  int widthBytes;
  int height;
  int planes;
};

const SetShape EGA_LARGE{EGA_LARGE_SPRITES, 6, 38, 4};
const SetShape EGA_SMALL{EGA_SMALL_SPRITES, 3, 18, 4};
const SetShape EGA_MENU{EGA_MENU_SPRITES, 3, 18, 4};
const SetShape CGA_LARGE{CGA_LARGE_SPRITES, 6, 22, 1};

// The colour index of pixel (x, y) of a sprite: one bit from each plane block.
int pixel(const SetShape& set, int sprite, int x, int y) {
  const int planeBytes = set.widthBytes * set.height;
  const uint8_t* base = set.data + sprite * planeBytes * set.planes;
  int colour = 0;
  for (int p = 0; p < set.planes; ++p) {
    const uint8_t byte = base[p * planeBytes + y * set.widthBytes + x / 8];
    colour |= ((byte >> (7 - x % 8)) & 1) << p;
  }
  return colour;
}

int width(const SetShape& set) {
  return set.widthBytes * 8;
}

// Hex bytes separated by spaces, as a sprite's rows are written out.
std::vector<uint8_t> hexBytes(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return out;
}

void expectBytes(const uint8_t* set, const std::vector<std::string>& sprites) {
  for (size_t n = 0; n < sprites.size(); ++n) {
    const std::vector<uint8_t> want = hexBytes(sprites[n]);
    ASSERT_EQ(want.size(), 30u);
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(set[n * 30 + i], want[i])
          << "sprite " << n << " row " << i / 3 << " byte " << i % 3;
    }
  }
}

TEST(CgaSprites, SmallSetHasItsFixedBytes) {
  expectBytes(CGA_SMALL_SPRITES,
              {
                  "AAAAAA AAAAAA AAAAAA AAAAAA AAB8AA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA",
                  "AAAAAA AAAAAA AAFE2A ABFF8A ABFF8A ABFF8A ABFF8A AAFE2A AAAAAA AAAAAA",
                  "AAAAAA AAAAAA AAFE2A AB838A AB018A AB018A AB838A AAFE2A AAAAAA AAAAAA",
                  "AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA AAAAAA",
                  "7FFFFE BFFFFD DFFFFB E00007 E55557 EAAAA7 E00007 DFFFFB BFFFFD 7FFFFE",
              });
}

TEST(CgaSprites, MenuSetHasItsFixedBytes) {
  expectBytes(CGA_MENU_SPRITES,
              {
                  "AA38AA AA38AA AA38AA 003800 FE38FF FE38FF 003800 AA38AA AA38AA AA38AA",
                  "AA38AA AA38AA AA38AA 000000 FFF9FF FFF9FF 003800 AA38AA AA38AA AA38AA",
                  "AA38AA AA38AA AA38AA 000000 FFFFFF FFFFFF 000000 AA38AA AA38AA AA38AA",
                  "AAAAAA AAAAAA ABFFAA AB018A AB018A AB018A AB018A ABFF8A AA000A AAAAAA",
              });
}

// Only the six colours of the default palette that the squares are drawn in.
TEST(EgaSprites, UseOnlyTheSixColours) {
  for (const SetShape* set : {&EGA_LARGE, &EGA_SMALL, &EGA_MENU}) {
    const int count = set == &EGA_MENU ? 4 : 5;
    for (int n = 0; n < count; ++n) {
      for (int y = 0; y < set->height; ++y) {
        for (int x = 0; x < width(*set); ++x) {
          const int c = pixel(*set, n, x, y);
          EXPECT_TRUE(c == 0 || c == 7 || c == 8 || c == 9 || c == 11 || c == 15)
              << "sprite " << n << " (" << x << ", " << y << ") colour " << c;
        }
      }
    }
  }
}

// The light top row and left column and the black right column and bottom row
// are the grid lines between squares, so every square but the large blocked one
// carries them; the small set's light edge is dotted.
TEST(EgaSprites, SquaresCarryTheBevelledGridLines) {
  struct Case {
    const SetShape* set;
    int sprite;
    bool dotted;
  };
  const Case cases[] = {
      {&EGA_LARGE, 0, false}, {&EGA_LARGE, 1, false}, {&EGA_LARGE, 2, false}, {&EGA_SMALL, 0, true},
      {&EGA_SMALL, 1, true},  {&EGA_SMALL, 2, true},  {&EGA_SMALL, 3, true},
  };
  for (const Case& c : cases) {
    const int w = width(*c.set), h = c.set->height;
    SCOPED_TRACE(testing::Message() << "width " << w << " sprite " << c.sprite);
    for (int x = 0; x < w - 1; ++x) {
      EXPECT_EQ(pixel(*c.set, c.sprite, x, 0), c.dotted && x % 2 ? 8 : 7) << "top, x " << x;
    }
    for (int y = 0; y < h - 1; ++y) {
      EXPECT_EQ(pixel(*c.set, c.sprite, 0, y), c.dotted && y % 2 ? 8 : 7) << "left, y " << y;
    }
    for (int y = 0; y < h; ++y) EXPECT_EQ(pixel(*c.set, c.sprite, w - 1, y), 0) << "right " << y;
    for (int x = 0; x < w; ++x) EXPECT_EQ(pixel(*c.set, c.sprite, x, h - 1), 0) << "bottom " << x;
  }
}

// The ground inside the edges, with the given pixels listed as black; every
// other inner pixel dark grey.
void expectGroundWithBlack(const SetShape& set, int sprite,
                           const std::vector<std::pair<int, int>>& black) {
  for (int y = 1; y < set.height - 1; ++y) {
    for (int x = 1; x < width(set) - 1; ++x) {
      bool isBlack = false;
      for (const auto& [bx, by] : black) isBlack = isBlack || (bx == x && by == y);
      EXPECT_EQ(pixel(set, sprite, x, y), isBlack ? 0 : 8) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(EgaSprites, EmptySquaresHaveTheirCentreMarkAndNothingElse) {
  expectGroundWithBlack(
      EGA_LARGE, 0,
      {{23, 17}, {24, 17}, {22, 18}, {25, 18}, {22, 19}, {25, 19}, {23, 20}, {24, 20}});
  expectGroundWithBlack(EGA_SMALL, 0, {{11, 9}, {12, 9}, {11, 10}, {12, 10}});
  // The small blocked square is the empty one without its dot.
  expectGroundWithBlack(EGA_SMALL, 3, {});
}

TEST(EgaSprites, LargeBlockedSquareIsSolidDarkGrey) {
  for (int y = 0; y < 38; ++y) {
    for (int x = 0; x < 48; ++x) EXPECT_EQ(pixel(EGA_LARGE, 3, x, y), 8) << x << ", " << y;
  }
}

struct Stone {
  const char* name;
  const SetShape* set;
  int sprite;
  int discColour;
  int highlight;
  int top, bottom, left, right;  // the disc's extent
  int shadow;                    // widest black crescent right of the disc
  std::vector<std::pair<int, int>> highlights;
};

const Stone STONES[] = {
    {"large white",
     &EGA_LARGE,
     1,
     7,
     15,
     6,
     31,
     7,
     40,
     3,
     {{15, 16}, {15, 21}, {14, 18}, {14, 19}}},
    {"large black",
     &EGA_LARGE,
     2,
     9,
     15,
     6,
     31,
     7,
     40,
     3,
     {{15, 16}, {15, 21}, {14, 18}, {14, 19}}},
    {"small white", &EGA_SMALL, 1, 7, 15, 3, 14, 4, 19, 2, {{9, 6}, {9, 11}, {8, 8}, {8, 9}}},
    {"small black", &EGA_SMALL, 2, 9, 11, 3, 14, 4, 19, 2, {{9, 6}, {9, 11}, {8, 8}, {8, 9}}},
};

TEST(EgaSprites, StonesHaveTheirHighlightsAtTheirPlaces) {
  for (const Stone& s : STONES) {
    SCOPED_TRACE(s.name);
    int highlightPixels = 0;
    for (int y = 0; y < s.set->height; ++y) {
      for (int x = 0; x < width(*s.set); ++x) {
        highlightPixels += pixel(*s.set, s.sprite, x, y) == s.highlight;
      }
    }
    EXPECT_EQ(highlightPixels, 4);
    for (const auto& [x, y] : s.highlights) EXPECT_EQ(pixel(*s.set, s.sprite, x, y), s.highlight);
  }
}

// Row by row the disc is one unbroken run, within its stated extent and
// reaching each of its four sides, followed by a black crescent of shadow that
// is the stated width at its widest; the rest is the plain ground.
TEST(EgaSprites, StonesAreDiscsWithAShadowOnTheRight) {
  for (const Stone& s : STONES) {
    SCOPED_TRACE(s.name);
    const int w = width(*s.set), h = s.set->height;
    int widestShadow = 0, leftmost = w, rightmost = -1;
    for (int y = 1; y < h - 1; ++y) {
      int x = 1;
      auto run = [&](auto inRun) {
        const int start = x;
        while (x < w - 1 && inRun(pixel(*s.set, s.sprite, x, y))) ++x;
        return x - start;
      };
      run([](int c) { return c == 8; });
      const int discStart = x;
      const int disc = run([&](int c) { return c == s.discColour || c == s.highlight; });
      const int shadow = run([](int c) { return c == 0; });
      run([](int c) { return c == 8; });
      EXPECT_EQ(x, w - 1) << "row " << y << " is not ground, disc, shadow, ground";
      if (y < s.top || y > s.bottom) {
        EXPECT_EQ(disc + shadow, 0) << "row " << y;
        continue;
      }
      EXPECT_GT(disc, 0) << "row " << y;
      leftmost = std::min(leftmost, discStart);
      rightmost = std::max(rightmost, discStart + disc - 1);
      widestShadow = std::max(widestShadow, shadow);
    }
    EXPECT_EQ(leftmost, s.left);
    EXPECT_EQ(rightmost, s.right);
    EXPECT_EQ(widestShadow, s.shadow);
  }
}

// Ring k (k pixels in from the edge) of a concentric sprite, down to a core
// two rows high.
void expectRings(const SetShape& set, int sprite, const std::vector<int>& outer,
                 const std::vector<int>& repeated, int core) {
  const int w = width(set), h = set.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int k = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      int want = core;
      if (k < h / 2 - 1) {
        want = k < static_cast<int>(outer.size()) ? outer[k]
                                                  : repeated[(k - outer.size()) % repeated.size()];
      }
      EXPECT_EQ(pixel(set, sprite, x, y), want) << "(" << x << ", " << y << ") ring " << k;
    }
  }
}

TEST(EgaSprites, MarksAndTheMenuCornerAreConcentricRings) {
  expectRings(EGA_LARGE, 4, {0}, {7, 8, 7, 15}, 8);
  expectRings(EGA_SMALL, 4, {}, {8, 7, 15, 7}, 8);
  expectRings(EGA_MENU, 3, {8, 7, 8, 7, 15, 7, 8, 7}, {8}, 15);
}

// The colour that a bar gives to pixel position p across the tile (bars
// starting at `first` and `second`, five pixels wide, edged in black), or -1
// off both; `which` tells the bar.
int barColour(int p, int first, int second, int* which) {
  const int across[] = {0, 8, 7, 15, 7, 8, 0};
  for (int bar = 0; bar < 2; ++bar) {
    const int offset = p - (bar == 0 ? first : second) + 1;
    if (offset >= 0 && offset < 7) {
      *which = bar;
      return across[offset];
    }
  }
  return -1;
}

// Every pixel of the three edge tiles: the ground, the bars shaded across
// their width, and at each crossing the bar on top whole, the other cut off
// by its black edges.
TEST(EgaSprites, MenuTilesCrossTheirBarsInThreeWays) {
  // Which bar is on top at the crossings of (left, right) vertical bar with
  // (top, bottom) horizontal bar.
  const char* over[3] = {"VVVV", "HHHH", "VHHV"};
  for (int n = 0; n < 3; ++n) {
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 24; ++x) {
        int v = 0, h = 0;
        const int vertical = barColour(x, 4, 15, &v);
        const int horizontal = barColour(y, 2, 11, &h);
        int want = 8;
        if (vertical >= 0 && horizontal >= 0) {
          want = over[n][v * 2 + h] == 'V' ? vertical : horizontal;
        } else if (vertical >= 0) {
          want = vertical;
        } else if (horizontal >= 0) {
          want = horizontal;
        }
        EXPECT_EQ(pixel(EGA_MENU, n, x, y), want) << "tile " << n << " (" << x << ", " << y << ")";
      }
    }
  }
}

bool cgaGround(int x) {
  return x % 2 == 0;
}

// The leftmost, rightmost, top and bottom pixels that differ from the AAh ground.
struct Extent {
  int left = 99, right = -1, top = 99, bottom = -1;
};

Extent changedFromGround(int sprite) {
  Extent e;
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (pixel(CGA_LARGE, sprite, x, y) != cgaGround(x)) {
        e = {std::min(e.left, x), std::max(e.right, x), std::min(e.top, y), std::max(e.bottom, y)};
      }
    }
  }
  return e;
}

TEST(CgaSprites, LargeSquaresSitOnTheHalfLitGround) {
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 48; ++x) {
      EXPECT_EQ(pixel(CGA_LARGE, 3, x, y), cgaGround(x)) << "blocked " << x << ", " << y;
      const bool mark = y >= 9 && y <= 11 && x >= 20 && x <= 27;
      EXPECT_EQ(pixel(CGA_LARGE, 0, x, y), mark ? x <= 24 : cgaGround(x))
          << "empty " << x << ", " << y;
    }
  }
  for (int sprite : {1, 2}) {
    const Extent e = changedFromGround(sprite);
    EXPECT_EQ(e.top, 4) << sprite;
    EXPECT_EQ(e.bottom, 17) << sprite;
    EXPECT_EQ(e.left, 9) << sprite;
    EXPECT_EQ(e.right, 42) << sprite;
  }
}

// White is a solid disc and Black its outline: row by row both begin and end
// at the same pixel, and Black is lit only where White is.
TEST(CgaSprites, LargeStonesShareTheirOutline) {
  for (int y = 4; y <= 17; ++y) {
    int first[3] = {-1, -1, -1}, last[3] = {-1, -1, -1};
    for (int x = 0; x < 48; ++x) {
      for (int n : {1, 2}) {
        if (pixel(CGA_LARGE, n, x, y) != cgaGround(x) && first[n] < 0) first[n] = x;
        if (pixel(CGA_LARGE, n, x, y) && x < 44) last[n] = x;
      }
      if (pixel(CGA_LARGE, 2, x, y)) {
        EXPECT_TRUE(pixel(CGA_LARGE, 1, x, y)) << x << ", " << y;
      }
    }
    EXPECT_EQ(first[2], first[1]) << "row " << y;
    EXPECT_EQ(last[2], last[1]) << "row " << y;
  }
  EXPECT_FALSE(pixel(CGA_LARGE, 2, 24, 10)) << "Black's middle is dark";
  EXPECT_TRUE(pixel(CGA_LARGE, 1, 24, 10)) << "White's middle is lit";
}

// The mark is a lit frame round the cell, the same at all four corners, where
// a dark mitre runs diagonally in from the corner.
TEST(CgaSprites, LargeMarkHasAMitredFrame) {
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 48; ++x) {
      const int c = pixel(CGA_LARGE, 4, x, y);
      EXPECT_EQ(c, pixel(CGA_LARGE, 4, 47 - x, y)) << "left and right differ at " << x << ", " << y;
      EXPECT_EQ(c, pixel(CGA_LARGE, 4, x, 21 - y)) << "top and bottom differ at " << x << ", " << y;
    }
  }
  for (int x = 7; x < 41; ++x) EXPECT_TRUE(pixel(CGA_LARGE, 4, x, 0)) << "top edge " << x;
  for (int y = 3; y < 19; ++y) EXPECT_TRUE(pixel(CGA_LARGE, 4, 0, y)) << "left edge " << y;
  int previous = -1;
  for (int y = 0; y < 3; ++y) {
    int firstDark = 0;
    while (firstDark < 7 && pixel(CGA_LARGE, 4, firstDark, y)) ++firstDark;
    EXPECT_LT(firstDark, 7) << "no mitre in row " << y;
    EXPECT_GT(firstDark, previous) << "the mitre does not run inwards in row " << y;
    previous = firstDark;
  }
  EXPECT_FALSE(pixel(CGA_LARGE, 4, 0, 0));
}

}  // namespace
