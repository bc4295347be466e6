// The frame scaled sharply in software: the same picture as an integer
// nearest-neighbour enlargement followed by a smooth (bilinear) scale to the
// picture's size, made in one pass straight from the frame's colour indices.
// For renderers without a graphics card, where that costs far less than two
// scaled copies.
#pragma once

#include <cstdint>

#include "hosts/shared/pictureLayout.h"
#include "pc/host.h"

namespace hosts {

// The largest picture side the scaler prepares for.
constexpr int MAX_SCALED_SIDE = 8192;

// Prepares the scale of a `frameWidth` x `frameHeight` frame to `width` x
// `height` pixels, enlarged first by the whole factors `preScaleX`, `preScaleY`.
void prepareSharpScale(int frameWidth, int frameHeight, int width, int height, int preScaleX,
                       int preScaleY);
// The part of the picture that a change of the frame's pixels inside `changed`
// (frame pixels) touches, in picture pixels.
Rect pictureArea(const Rect& changed);
// Writes the prepared picture of `frame`, or only its part `area`, as
// 0xAARRGGBB rows `pitch` bytes apart (`out` is the picture's top left).
void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch);
void sharpScale(const pc::Frame& frame, const pc::Rgb* palette, uint32_t* out, int pitch,
                const Rect& area);
// Where two frames of one size differ: the smallest area around every pixel
// that differs (empty when none does).
Rect changedArea(const pc::Frame& now, const pc::Frame& before);
// The same as up to `capacity` areas, one around each group of differing
// pixels that lies at least CHANGE_GAP pixels from the others (a twinkle in
// two corners is two small areas, not the whole frame); the count, 0 when
// nothing differs. Groups beyond `capacity` make one area around them all.
constexpr int CHANGE_GAP = 16;
int changedAreas(const pc::Frame& now, const pc::Frame& before, Rect* areas, int capacity);
void resetSharpScalerState();

// The 16 colours of `palette` as opaque 0xAARRGGBB words, the scaler's form.
void argbPalette(const pc::Rgb* palette, uint32_t* colours);

}  // namespace hosts
