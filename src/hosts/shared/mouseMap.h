// The window's mouse position as the mouse driver reports it: pixels of the
// video mode (640 x 200, or 640 x 350 in mode 10h), clamped to the picture.
#pragma once

#include <cstdint>

#include "hosts/shared/pictureLayout.h"
#include "pc/host.h"

namespace hosts {

struct PointerSpace {
  int width = pc::POINTER_RANGE_WIDTH;
  int height = pc::pointerRangeHeight(pc::TEXT_MODE);
};

// The driver's coordinate range in video mode `mode`.
PointerSpace pointerSpace(pc::VideoMode mode);

// Window pixel (x, y) over a picture at `picture` (same units): the pointer
// position whose pixel contains that window pixel's centre, clamped to the
// picture's edges when the window pixel lies in the letterbox.
void windowToPointer(int x, int y, const Rect& picture, PointerSpace space, int16_t& pointerX,
                     int16_t& pointerY);

bool insidePicture(int x, int y, const Rect& picture);

}  // namespace hosts
