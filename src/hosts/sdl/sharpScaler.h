// The frame scaled sharply in software: the same picture as an integer
// nearest-neighbour enlargement followed by a smooth (bilinear) scale to the
// picture's size, made in one pass straight from the frame's colour indices.
// For renderers without a graphics card, where that costs far less than two
// scaled copies.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace desktop {

// The largest picture side the scaler prepares for.
constexpr int MAX_SCALED_SIDE = 8192;

// Prepares the scale of a `frameWidth` x `frameHeight` frame to `width` x
// `height` pixels, enlarged first by the whole factors `preScaleX`, `preScaleY`.
void prepareSharpScale(int frameWidth, int frameHeight, int width, int height, int preScaleX,
                       int preScaleY);
// Writes the prepared picture of `frame` as 0xAARRGGBB rows `pitch` bytes apart.
void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch);
void resetSharpScalerState();

}  // namespace desktop
