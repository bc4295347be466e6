#include "hosts/shared/pictureLayout.h"

#include <algorithm>

namespace hosts {

Rect pictureRect(int width, int height) {
  Rect rect;
  if (width <= 0 || height <= 0) return rect;
  if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
    rect.h = height;
    rect.w = static_cast<int>((static_cast<long>(height) * 4 + 1) / 3);
  } else {
    rect.w = width;
    rect.h = static_cast<int>((static_cast<long>(width) * 3 + 2) / 4);
  }
  rect.w = std::min(rect.w, width);
  rect.h = std::min(rect.h, height);
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

PreScale preScale(int frameWidth, int frameHeight, const Rect& picture, int maxSide) {
  PreScale scale;
  if (frameWidth <= 0 || frameHeight <= 0) return scale;
  scale.x = std::max(1, (picture.w + frameWidth - 1) / frameWidth);
  scale.y = std::max(1, (picture.h + frameHeight - 1) / frameHeight);
  scale.x = std::max(1, std::min(scale.x, maxSide / frameWidth));
  scale.y = std::max(1, std::min(scale.y, maxSide / frameHeight));
  return scale;
}

void defaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height) {
  int h = desktopHeight * 3 / 4;
  h = std::min(h, desktopWidth * 9 / 10 * 3 / 4);
  h = std::max(h / 3 * 3, 300);
  height = h;
  width = h / 3 * 4;
}

}  // namespace hosts
