/*
 * Turns a frame of colour indices into a scaled 32-bit picture and works out how little of it
 * needs redrawing. prepareSharpScale computes a tap for each output column and row into file-wide
 * tables, which sharpScale and pictureArea then read, so it has to run first and again whenever a
 * size changes. changedArea and changedAreas need no preparation: they compare two frames and give
 * rectangles in frame pixels, which pictureArea converts into the picture pixels that sharpScale
 * takes as its area.
 */
#include "hosts/shared/sharpScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace hosts {

namespace {

// One output column (or row): the two frame pixels it lies between and the
// weight of the second, out of 256.
struct Tap {
  int16_t first;
  int16_t second;
  // Rounding can bring this to a full 256, which a byte could not hold.
  uint16_t weight;
};

// Only the first scaledWidth and scaledHeight entries are current; whatever lies beyond them is
// left from an earlier scale.
Tap columnTaps[MAX_SCALED_SIDE];
Tap rowTaps[MAX_SCALED_SIDE];
int scaledWidth = 0;
int scaledHeight = 0;

// Output pixel o samples the enlarged frame at its centre, bilinearly; the two
// enlarged pixels it falls between belong to frame pixels i / factor.
void prepareAxis(Tap* taps, int frameSize, int outputSize, int factor) {
  const int enlarged = frameSize * factor;
  for (int o = 0; o < outputSize; ++o) {
    // Enlarging 320 to 640 for an output of 800, o = 2 gives u = 2.5 * 0.8 - 0.5 = 1.5: enlarged
    // pixels 1 and 2, so frame pixels 0 and 1 with weight 128. For o = 1, u is 0.7 and both
    // neighbours belong to frame pixel 0, so the colour stays pure.
    const double u = (o + 0.5) * enlarged / outputSize - 0.5;
    const double base = std::floor(u);
    // At the borders u can fall outside the enlarged frame (-0.1 for o = 0 above); clamping both
    // neighbours repeats the edge pixel.
    const int left = std::clamp(static_cast<int>(base), 0, enlarged - 1);
    const int right = std::clamp(static_cast<int>(base) + 1, 0, enlarged - 1);
    Tap& tap = taps[o];
    tap.first = static_cast<int16_t>(left / factor);
    tap.second = static_cast<int16_t>(right / factor);
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint16_t>(std::lround((u - base) * 256));
  }
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication, with the empty byte between them taking the fraction.
  // The weights add up to 256, so the sum is at most 0xFF00FF00 and fits 32 bits.
  const uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
  return 0xFF000000u | (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

void prepareSharpScale(int frameWidth, int frameHeight, int width, int height, int preScaleX,
                       int preScaleY) {
  scaledWidth = std::clamp(width, 0, MAX_SCALED_SIDE);
  scaledHeight = std::clamp(height, 0, MAX_SCALED_SIDE);
  // With both sizes at 0 the drawing loops run over nothing, so the tables are never read for an
  // empty frame.
  if (frameWidth <= 0 || frameHeight <= 0) {
    scaledWidth = 0;
    scaledHeight = 0;
    return;
  }
  prepareAxis(columnTaps, frameWidth, scaledWidth, std::max(1, preScaleX));
  prepareAxis(rowTaps, frameHeight, scaledHeight, std::max(1, preScaleY));
}

void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch) {
  sharpScale(frame, palette, out, pitch, Rect{0, 0, scaledWidth, scaledHeight});
}

void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch,
                const Rect& area) {
  uint32_t colours[16];
  argbPalette(palette, colours);
  // The area is cut to the prepared picture, which also keeps the table indices in range. The
  // frame must have the size given to prepareSharpScale, as the taps index its pixels unchecked.
  const int right = std::min(area.x + area.w, scaledWidth);
  const int bottom = std::min(area.y + area.h, scaledHeight);
  for (int y = std::max(area.y, 0); y < bottom; ++y) {
    const Tap& row = rowTaps[y];
    const uint8_t* upper = frame.pixels + row.first * frame.width;
    const uint8_t* lower = frame.pixels + row.second * frame.width;
    // The pitch counts bytes, hence the detour through a byte pointer. Rows are placed from the
    // picture's top left even when only an area is drawn.
    auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + y * pitch);
    for (int x = std::max(area.x, 0); x < right; ++x) {
      const Tap& column = columnTaps[x];
      const uint32_t top = blend(colours[upper[column.first] & 15],
                                 colours[upper[column.second] & 15], column.weight);
      // A row inside a single frame pixel needs no second blend, which spares the lower lookups.
      if (row.weight == 0) {
        line[x] = top;
        continue;
      }
      const uint32_t bottomColour = blend(colours[lower[column.first] & 15],
                                          colours[lower[column.second] & 15], column.weight);
      line[x] = blend(top, bottomColour, row.weight);
    }
  }
}

// A picture pixel shows the frame pixels its taps name; those taps run in
// order, so the pixels touched by a frame area form one band on each axis.
Rect pictureArea(const Rect& changed) {
  Rect area;
  if (changed.w <= 0 || changed.h <= 0) return area;
  // Frame pixels run from `from` up to but not including `to`. In the 320 to 800 example, a change
  // of frame pixel 1 alone touches outputs 2 to 5, giving start 2 and length 4.
  auto band = [](const Tap* taps, int count, int from, int to, int& start, int& length) {
    int first = -1;
    int last = -1;
    for (int o = 0; o < count; ++o) {
      const bool touched = (taps[o].first >= from && taps[o].first < to) ||
                           (taps[o].second >= from && taps[o].second < to);
      if (!touched) continue;
      if (first < 0) first = o;
      last = o;
    }
    start = first < 0 ? 0 : first;
    length = first < 0 ? 0 : last - first + 1;
  };
  band(columnTaps, scaledWidth, changed.x, changed.x + changed.w, area.x, area.w);
  band(rowTaps, scaledHeight, changed.y, changed.y + changed.h, area.y, area.h);
  if (area.w == 0 || area.h == 0) area = Rect{};
  return area;
}

Rect changedArea(const pc::Frame& now, const pc::Frame& before) {
  int left = now.width;
  int right = -1;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < now.height; ++y) {
    const uint8_t* a = now.pixels + y * now.width;
    const uint8_t* b = before.pixels + y * now.width;
    if (std::memcmp(a, b, static_cast<size_t>(now.width)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The row is known to differ somewhere, so both scans stop inside it without a bounds test.
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = now.width - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (top < 0) return Rect{};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

int changedAreas(const pc::Frame& now, const pc::Frame& before, Rect* areas, int capacity) {
  const int width = now.width;
  const auto rowDiffers = [&](int y) {
    return std::memcmp(now.pixels + y * width, before.pixels + y * width,
                       static_cast<size_t>(width)) != 0;
  };
  // The columns that differ anywhere in a band of rows.
  std::vector<uint8_t> columns(static_cast<size_t>(width));
  int count = 0;
  bool overflowed = false;
  int y = 0;
  while (y < now.height) {
    if (!rowDiffers(y)) {
      ++y;
      continue;
    }
    // A band: differing rows with gaps narrower than CHANGE_GAP between them.
    const int top = y;
    int bottom = y;
    std::fill(columns.begin(), columns.end(), 0);
    // Ends after CHANGE_GAP equal rows in a row, while bottom stays at the last differing one.
    // Rows 10 and 26 have 15 equal rows between them and share a band; rows 10 and 27 have 16 and
    // do not.
    for (int gap = 0; y < now.height && gap < CHANGE_GAP; ++y) {
      if (!rowDiffers(y)) {
        ++gap;
        continue;
      }
      gap = 0;
      bottom = y;
      const uint8_t* a = now.pixels + y * width;
      const uint8_t* b = before.pixels + y * width;
      for (int x = 0; x < width; ++x) columns[x] |= static_cast<uint8_t>(a[x] != b[x]);
    }
    // Its columns in groups the same way.
    int x = 0;
    while (x < width) {
      if (columns[x] == 0) {
        ++x;
        continue;
      }
      const int left = x;
      int right = x;
      for (int gap = 0; x < width && gap < CHANGE_GAP; ++x) {
        if (columns[x] == 0) {
          ++gap;
          continue;
        }
        gap = 0;
        right = x;
      }
      // Each group takes the full height of its band, even if its own columns differ in only some
      // of those rows.
      const Rect area{left, top, right - left + 1, bottom - top + 1};
      if (count < capacity) {
        areas[count++] = area;
      } else {
        overflowed = true;
      }
    }
  }
  if (overflowed) {
    // The areas collected so far are dropped for one that surrounds every difference, so no change
    // is lost when the groups outnumber the capacity.
    areas[0] = changedArea(now, before);
    return 1;
  }
  return count;
}

void argbPalette(const pc::Rgb* palette, uint32_t* colours) {
  for (int i = 0; i < 16; ++i) {
    colours[i] =
        0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  }
}

void resetSharpScalerState() {
  // The old taps may stay: with no size, sharpScale draws nothing and pictureArea returns an empty
  // area until the next preparation.
  scaledWidth = 0;
  scaledHeight = 0;
}

}  // namespace hosts
