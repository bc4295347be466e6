// The adapter's character set, code page 437, at the three cell heights the
// modes use: 8 x 8 (mode 6), 8 x 14 (mode 10h), 8 x 16 (text mode).
// One byte a glyph row, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t FONT_8X8[256 * 8];
extern const uint8_t FONT_8X14[256 * 14];
extern const uint8_t FONT_8X16[256 * 16];
