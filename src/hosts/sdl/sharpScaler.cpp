/*
 * Scales a frame of colour indices to 32-bit pixels through tables worked out beforehand.
 * prepareSharpScale fills one tap table for the columns and one for the rows, and sharpScale then
 * only looks up and blends. Tables and size are shared by the whole program, so a new frame or
 * picture size needs a new prepare first. With no size prepared, sharpScale writes nothing.
 */
#include "hosts/sdl/sharpScaler.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// One output column (or row): the two frame pixels it lies between and the
// weight of the second, out of 256.
struct Tap {
  int16_t first;
  int16_t second;
  uint16_t weight;
};

Tap columnTaps[MAX_SCALED_SIDE];
Tap rowTaps[MAX_SCALED_SIDE];
int scaledWidth = 0;
int scaledHeight = 0;

// Output pixel o samples the enlarged frame at its centre, bilinearly; the two
// enlarged pixels it falls between belong to frame pixels i / factor.
void prepareAxis(Tap* taps, int frameSize, int outputSize, int factor) {
  const int enlarged = frameSize * factor;
  for (int o = 0; o < outputSize; ++o) {
    // With 320 frame pixels, factor 2 and 960 outputs, o = 1 gives u = 0.5: enlarged pixels 0 and
    // 1 both belong to frame pixel 0, so the weight is 0. o = 2 gives u = 1.17: enlarged pixels 1
    // and 2 belong to frame pixels 0 and 1, and the weight is 43.
    const double u = (o + 0.5) * enlarged / outputSize - 0.5;
    const double base = std::floor(u);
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
  // Red and blue share one multiplication: the weights add up to 256, so blue stays below bit 16
  // and red within 32 bits.
  const uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
  return 0xFF000000u | (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

void prepareSharpScale(int frameWidth, int frameHeight, int width, int height, int preScaleX,
                       int preScaleY) {
  // The tap tables hold MAX_SCALED_SIDE entries, so a larger side is cut to that.
  scaledWidth = std::clamp(width, 0, MAX_SCALED_SIDE);
  scaledHeight = std::clamp(height, 0, MAX_SCALED_SIDE);
  if (frameWidth <= 0 || frameHeight <= 0) {
    scaledWidth = 0;
    scaledHeight = 0;
    return;
  }
  prepareAxis(columnTaps, frameWidth, scaledWidth, std::max(1, preScaleX));
  prepareAxis(rowTaps, frameHeight, scaledHeight, std::max(1, preScaleY));
}

void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] =
        0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  }
  for (int y = 0; y < scaledHeight; ++y) {
    const Tap& row = rowTaps[y];
    const uint8_t* upper = frame.pixels + row.first * frame.width;
    const uint8_t* lower = frame.pixels + row.second * frame.width;
    auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + y * pitch);
    for (int x = 0; x < scaledWidth; ++x) {
      const Tap& column = columnTaps[x];
      const uint32_t top = blend(colours[upper[column.first] & 15],
                                 colours[upper[column.second] & 15], column.weight);
      // The row lies wholly in one frame row, so the second blend is spared.
      if (row.weight == 0) {
        line[x] = top;
        continue;
      }
      const uint32_t bottom = blend(colours[lower[column.first] & 15],
                                    colours[lower[column.second] & 15], column.weight);
      line[x] = blend(top, bottom, row.weight);
    }
  }
}

void resetSharpScalerState() {
  scaledWidth = 0;
  scaledHeight = 0;
}

}  // namespace desktop
