/*
 * Scales window positions to pointer positions, each axis by itself, and tests whether a window
 * pixel lies on the picture.
 */
#include "hosts/shared/mouseMap.h"

#include <algorithm>

namespace hosts {

namespace {

// The pointer pixel under the centre of window pixel `position`, on one axis.
int16_t axisToPointer(int position, int start, int length, int range) {
  if (length <= 0) return 0;
  // Doubling keeps the centre's half pixel whole: position 5 on a picture 1280 wide, with a range
  // of 640, gives 11 * 640 / 2560 = 2.
  const long twice = 2L * (position - start) + 1;
  if (twice <= 0) return 0;
  const long pixel = twice * range / (2L * length);
  return static_cast<int16_t>(std::min<long>(pixel, range - 1));
}

}  // namespace

PointerSpace pointerSpace(pc::VideoMode mode) {
  return PointerSpace{pc::POINTER_RANGE_WIDTH, pc::pointerRangeHeight(mode)};
}

void windowToPointer(int x, int y, const Rect& picture, PointerSpace space, int16_t& pointerX,
                     int16_t& pointerY) {
  pointerX = axisToPointer(x, picture.x, picture.w, space.width);
  pointerY = axisToPointer(y, picture.y, picture.h, space.height);
}

// The right and bottom edges lie outside, so a picture without width or height holds no point.
bool insidePicture(int x, int y, const Rect& picture) {
  return x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
}

}  // namespace hosts
