/*
 * Works out sizes and places for the picture and the window in plain integer arithmetic, with no
 * state kept between calls. Two functions place the picture, one at any size and one in whole
 * frame multiples, and the second falls back on the first when the frame does not fit. The
 * pre-scale takes a rectangle already placed, so a placement has to come first. The window
 * functions stand apart from these and write their results through reference parameters.
 */
#include "hosts/shared/pictureLayout.h"

#include <algorithm>
#include <cmath>

namespace hosts {

Rect pictureRect(int width, int height) {
  Rect rect;
  if (width <= 0 || height <= 0) return rect;
  // Cross-multiplied comparison with 4:3, without fractions: a wide output is limited by its
  // height, a tall one by its width. The added 1 and 2 round to the nearest pixel, so a height of
  // 602 gives 803, not 802.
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

Rect integerPictureRect(int width, int height, int frameWidth, int frameHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > width || frameHeight > height) {
    return pictureRect(width, height);
  }
  // How far a shape is from 4:3, alike for too wide and too tall.
  constexpr double WITHIN = 0.1823;  // log(1.2)
  const auto offShape = [](double w, double h) { return std::fabs(std::log(w / h * 3.0 / 4.0)); };
  int bestX = 1;
  int bestY = 1;
  // A 320x200 frame in 1920x1080 tries up to 6 by 5. 5x5 is 1.2 times too wide, just past WITHIN,
  // so 4x5 wins: 1280x1000 at (320, 40).
  for (int x = 1; x <= width / frameWidth; ++x) {
    for (int y = 1; y <= height / frameHeight; ++y) {
      const double off = offShape(frameWidth * x, frameHeight * y);
      const double bestOff = offShape(frameWidth * bestX, frameHeight * bestY);
      const bool larger = static_cast<long>(x) * y > static_cast<long>(bestX) * bestY;
      // Outside the fifth the nearest shape wins, and of equal shapes the larger.
      const bool better = off <= WITHIN ? bestOff > WITHIN || larger
                                        : off < bestOff - 1e-9 || (off < bestOff + 1e-9 && larger);
      if (better) {
        bestX = x;
        bestY = y;
      }
    }
  }
  Rect rect;
  rect.w = frameWidth * bestX;
  rect.h = frameHeight * bestY;
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

PreScale preScale(int frameWidth, int frameHeight, const Rect& picture, int maxSide) {
  PreScale scale;
  if (frameWidth <= 0 || frameHeight <= 0) return scale;
  // Division rounded up, so the enlarged frame covers the picture: 200 rows for 960 give 5, not 4.
  // The side limit may lower this again, but never below 1.
  scale.x = std::max(1, (picture.w + frameWidth - 1) / frameWidth);
  scale.y = std::max(1, (picture.h + frameHeight - 1) / frameHeight);
  scale.x = std::max(1, std::min(scale.x, maxSide / frameWidth));
  scale.y = std::max(1, std::min(scale.y, maxSide / frameHeight));
  return scale;
}

void defaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height) {
  int h = desktopHeight * 3 / 4;
  h = std::min(h, desktopWidth * 9 / 10 * 3 / 4);
  // A height divisible by 3 makes the width exactly 4:3; 1920x1080 gives 1080x810. The floor of
  // 300 holds even on a smaller desktop.
  h = std::max(h / 3 * 3, 300);
  height = h;
  width = h / 3 * 4;
}

bool fitWindowSize(int usableWidth, int usableHeight, int minWidth, int minHeight, int& width,
                   int& height) {
  const int widest = std::max(usableWidth, minWidth);
  const int tallest = std::max(usableHeight, minHeight);
  // Decided before the sizes are overwritten below. Where the usable area is smaller than the
  // minimum, the minimum is the limit.
  const bool cut = width > widest || height > tallest;
  width = std::min(width, widest);
  height = std::min(height, tallest);
  return cut;
}

}  // namespace hosts
