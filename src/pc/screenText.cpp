// The screen read back as text (in graphics by matching each character cell
// against the mode's font) and the raw video memory of the current mode.
#include <cstring>

#include "pc/codePage437.h"
#include "pc/fonts.h"
#include "pc/machineState.h"

namespace pc {

namespace {

constexpr uint8_t SPACE = 0x20;
constexpr char UNREADABLE[] = "\xE2\x96\x91";  // U+2591 light shade: a cell that is no glyph
static_assert(sizeof UNREADABLE - 1 <= MAX_CELL_TEXT_BYTES);
constexpr int MAX_CELL_HEIGHT = 14;

// The lit pixels (any colour but 0) of one graphics character cell.
void cellMask(int column, int row, int height, uint8_t* mask) {
  for (int line = 0; line < height; ++line) {
    const int y = row * height + line;
    if (mode == CGA_MODE) {
      mask[line] = cgaMemory[cgaRowOffset(y) + column];
    } else {
      const int at = y * BYTES_PER_PIXEL_ROW + column;
      mask[line] = egaPlanes[0][at] | egaPlanes[1][at] | egaPlanes[2][at] | egaPlanes[3][at];
    }
  }
}

// A font's glyphs found by their lit pixels: a cell's hash leads to the few
// codes that can be it, lowest first, so that a screen of block graphics (no
// glyph at all) is read without searching the whole font for every cell.
constexpr int GLYPH_BUCKETS = 512;

struct GlyphIndex {
  int16_t first[GLYPH_BUCKETS];  // the lowest code of each bucket, -1 for none
  int16_t next[256];             // the next higher code in the same bucket, or -1
};

int glyphBucket(const uint8_t* mask, int height) {
  uint32_t hash = 2166136261u;
  for (int line = 0; line < height; ++line) hash = (hash ^ mask[line]) * 16777619u;
  return static_cast<int>(hash % GLYPH_BUCKETS);
}

GlyphIndex indexFont(const uint8_t* font, int height) {
  GlyphIndex index;
  for (int16_t& code : index.first) code = -1;
  for (int code = 255; code >= 0; --code) {
    int16_t& first = index.first[glyphBucket(font + code * height, height)];
    index.next[code] = first;
    first = static_cast<int16_t>(code);
  }
  return index;
}

// A blank cell reads as a space; otherwise the lowest code whose glyph is
// exactly the cell, or -1 when none is.
int matchGlyph(const uint8_t* mask, int height) {
  bool blank = true;
  for (int line = 0; line < height; ++line) blank = blank && mask[line] == 0;
  if (blank) return SPACE;
  static const GlyphIndex SMALL = indexFont(FONT_8X8, 8);
  static const GlyphIndex LARGE = indexFont(FONT_8X14, 14);
  const uint8_t* font = height == 8 ? FONT_8X8 : FONT_8X14;
  const GlyphIndex& index = height == 8 ? SMALL : LARGE;
  for (int code = index.first[glyphBucket(mask, height)]; code >= 0; code = index.next[code]) {
    if (std::memcmp(font + code * height, mask, height) == 0) return code;
  }
  return -1;
}

// Appends `length` bytes if they fit with room for the final zero.
bool append(char* out, int capacity, int& used, const char* bytes, int length) {
  if (used + length >= capacity) return false;
  std::memcpy(out + used, bytes, length);
  used += length;
  return true;
}

}  // namespace

int screenText(char* out, int capacity) {
  if (capacity <= 0) return 0;
  int used = 0;
  const int height = mode == EGA_MODE ? 14 : 8;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    if (row > 0 && !append(out, capacity, used, "\n", 1)) break;
    bool full = false;
    for (int column = 0; column < TEXT_COLUMNS && !full; ++column) {
      char bytes[MAX_CELL_TEXT_BYTES];
      int length;
      int code;
      if (mode == TEXT_MODE) {
        code = cgaMemory[(row * TEXT_COLUMNS + column) * 2];
      } else {
        uint8_t mask[MAX_CELL_HEIGHT];
        cellMask(column, row, height, mask);
        code = matchGlyph(mask, height);
      }
      if (code < 0) {
        length = static_cast<int>(sizeof UNREADABLE - 1);
        std::memcpy(bytes, UNREADABLE, length);
      } else {
        length = cp437ToUtf8(code == 0 ? SPACE : static_cast<uint8_t>(code), bytes);
      }
      full = !append(out, capacity, used, bytes, length);
    }
    if (full) break;
  }
  out[used] = '\0';
  return used;
}

// As much of the mode's memory as fits, planes one after another in mode 10h.
int videoMemory(uint8_t* out, int capacity) {
  int used = 0;
  if (mode == TEXT_MODE || mode == CGA_MODE) {
    const int size = mode == TEXT_MODE ? TEXT_SCREEN_BYTES : CGA_SCREEN_BYTES;
    used = capacity < size ? capacity : size;
    if (used <= 0) return 0;
    std::memcpy(out, cgaMemory, used);
    return used;
  }
  for (int plane = 0; plane < 4 && used < capacity; ++plane) {
    const int room = capacity - used;
    const int length = room < EGA_SCREEN_BYTES ? room : EGA_SCREEN_BYTES;
    std::memcpy(out + used, egaPlanes[plane], length);
    used += length;
  }
  return used;
}

}  // namespace pc
