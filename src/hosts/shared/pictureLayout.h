// Where the machine's picture goes in the window: a 4:3 area, centred and
// letterboxed, sharpened by an integer pre-scale before the smooth final one.
#pragma once

namespace hosts {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The largest 4:3 area, centred, in an output of `width` x `height` pixels.
Rect pictureRect(int width, int height);

// The picture in whole pixels only: every frame pixel an equal block of
// window pixels, the factors chosen for the largest picture whose shape is
// within a fifth of 4:3 (or, where none is, the largest of those nearest
// 4:3), centred
// with black borders. Where not even the frame's own size fits, the 4:3 area
// of pictureRect.
Rect integerPictureRect(int width, int height, int frameWidth, int frameHeight);

// Whole-number factors by which the frame is enlarged (nearest neighbour) so
// that it covers the picture in both directions; the final smooth scale then
// only ever shrinks by less than half, which blurs nothing but the edge
// between two frame pixels. No factor makes a side larger than `maxSide`.
struct PreScale {
  int x = 1;
  int y = 1;
};
PreScale preScale(int frameWidth, int frameHeight, const Rect& picture, int maxSide);

// The window's first size: the largest 4:3 size up to about three quarters of
// the desktop's height that also fits its width.
void defaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height);

// A window size asked for, each side cut to the desktop's usable area (and
// never below the smallest window, `minWidth` x `minHeight`); true when it
// had to be cut.
bool fitWindowSize(int usableWidth, int usableHeight, int minWidth, int minHeight, int& width,
                   int& height);

}  // namespace hosts
