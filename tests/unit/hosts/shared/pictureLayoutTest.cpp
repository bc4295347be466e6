#include <gtest/gtest.h>

#include "hosts/shared/mouseMap.h"
#include "hosts/shared/pictureLayout.h"

namespace {

using hosts::PointerSpace;
using hosts::Rect;

TEST(PictureLayout, FourByThreeCentredWithLetterbox) {
  struct Case {
    int width, height;
    Rect expected;
  };
  const Case cases[] = {
      {1024, 768, {0, 0, 1024, 768}}, {1920, 1080, {240, 0, 1440, 1080}},
      {800, 800, {0, 100, 800, 600}}, {1001, 700, {34, 0, 933, 700}},
      {3, 1000, {0, 499, 3, 2}},      {0, 600, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Rect r = hosts::pictureRect(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
  }
}

// Whole pixels: each frame pixel a block of equal size, the picture as near
// 4:3 as blocks allow and centred; a window too small for the frame falls back
// on the smooth 4:3 picture.
TEST(PictureLayout, IntegerPictureInWholeBlocks) {
  struct Case {
    int width, height, frameWidth, frameHeight;
    Rect expected;
  };
  const Case cases[] = {
      {1920, 1080, 640, 200, {320, 40, 1280, 1000}},  // 2 x 5: 1.28
      {1024, 768, 640, 200, {192, 184, 640, 400}},    // 1 x 2: 1.6, the widest allowed
      {1920, 1080, 640, 350, {320, 15, 1280, 1050}},  // 2 x 3: 1.22
      {1024, 768, 640, 350, {192, 209, 640, 350}},    // nothing near 4:3: the nearest
      {1280, 1024, 640, 350, {0, 162, 1280, 700}},    // of two as near, the larger
      {1000, 500, 640, 350, {180, 75, 640, 350}},
      {600, 500, 640, 350, {0, 25, 600, 450}},  // too small: the smooth picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " frame " +
                 std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
    const Rect r = hosts::integerPictureRect(c.width, c.height, c.frameWidth, c.frameHeight);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
  }
}

// A window asked for larger than the desktop's usable area is cut to it, side
// by side, but never below the smallest window.
TEST(PictureLayout, WindowSizeFitsTheDesktop) {
  struct Case {
    int usableWidth, usableHeight, width, height, fittedWidth, fittedHeight;
    bool cut;
  };
  const Case cases[] = {
      {1920, 1050, 1000, 500, 1000, 500, false},    {1920, 1050, 1920, 1050, 1920, 1050, false},
      {1920, 1050, 16384, 16384, 1920, 1050, true}, {1024, 740, 800, 1000, 800, 740, true},
      {200, 100, 1000, 500, 320, 240, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                 std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight));
    int width = c.width;
    int height = c.height;
    EXPECT_EQ(hosts::fitWindowSize(c.usableWidth, c.usableHeight, 320, 240, width, height), c.cut);
    EXPECT_EQ(width, c.fittedWidth);
    EXPECT_EQ(height, c.fittedHeight);
  }
}

// The enlarged frame covers the picture, and the smooth scale down from it
// shrinks by less than half, in every mode and at every window size tried.
TEST(PictureLayout, PreScaleCoversThePictureAndShrinksByLessThanHalf) {
  const int frames[][2] = {{720, 400}, {640, 200}, {640, 350}};
  for (const auto& frame : frames) {
    for (int height = 200; height <= 2160; height += 37) {
      const Rect picture = hosts::pictureRect(height * 4 / 3, height);
      const hosts::PreScale s = hosts::preScale(frame[0], frame[1], picture, 16384);
      SCOPED_TRACE(std::to_string(frame[0]) + "x" + std::to_string(frame[1]) + " into " +
                   std::to_string(picture.w) + "x" + std::to_string(picture.h));
      EXPECT_GE(frame[0] * s.x, picture.w);
      EXPECT_GE(frame[1] * s.y, picture.h);
      if (picture.w > frame[0]) {
        EXPECT_LT(frame[0] * s.x, 2 * picture.w);
      }
      if (picture.h > frame[1]) {
        EXPECT_LT(frame[1] * s.y, 2 * picture.h);
      }
    }
  }
  const hosts::PreScale capped = hosts::preScale(640, 200, Rect{0, 0, 4000, 3000}, 4096);
  EXPECT_EQ(capped.x, 6);
  EXPECT_EQ(capped.y, 15);
  const hosts::PreScale tiny = hosts::preScale(720, 400, Rect{0, 0, 160, 120}, 4096);
  EXPECT_EQ(tiny.x, 1);
  EXPECT_EQ(tiny.y, 1);
}

TEST(PictureLayout, DefaultWindowIsFourByThreeWithinThreeQuartersOfTheDesktop) {
  struct Case {
    int desktopWidth, desktopHeight, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 1080, 810},
      {1024, 768, 768, 576},
      {800, 1280, 720, 540},
      {320, 240, 400, 300},
  };
  for (const Case& c : cases) {
    int width = 0;
    int height = 0;
    hosts::defaultWindowSize(c.desktopWidth, c.desktopHeight, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(width * 3, height * 4);
  }
}

TEST(MouseMap, WindowPositionsIncludingTheLetterboxEdges) {
  struct Case {
    const char* name;
    int windowWidth, windowHeight;
    pc::VideoMode mode;
    int x, y;
    int16_t pointerX, pointerY;
  };
  const Case cases[] = {
      {"exact double, top left", 1280, 960, pc::EGA_MODE, 0, 0, 0, 0},
      {"exact double, bottom right", 1280, 960, pc::EGA_MODE, 1279, 959, 639, 349},
      {"exact double, centre", 1280, 960, pc::EGA_MODE, 640, 480, 320, 175},
      {"exact double, CGA", 1280, 960, pc::CGA_MODE, 641, 959, 320, 199},
      {"pillarbox, left bar", 1600, 960, pc::EGA_MODE, 100, 10, 0, 3},
      {"pillarbox, first picture column", 1600, 960, pc::EGA_MODE, 160, 10, 0, 3},
      {"pillarbox, last picture column", 1600, 960, pc::EGA_MODE, 1439, 10, 639, 3},
      {"pillarbox, first right bar column", 1600, 960, pc::EGA_MODE, 1440, 10, 639, 3},
      {"pillarbox, far right", 1600, 960, pc::EGA_MODE, 1599, 959, 639, 349},
      {"letterbox, top bar", 800, 800, pc::CGA_MODE, 400, 50, 320, 0},
      {"letterbox, first picture row", 800, 800, pc::CGA_MODE, 0, 100, 0, 0},
      {"letterbox, last picture row", 800, 800, pc::CGA_MODE, 799, 699, 639, 199},
      {"letterbox, bottom bar", 800, 800, pc::EGA_MODE, 799, 750, 639, 349},
      {"outside the window", 800, 800, pc::EGA_MODE, -20, 2000, 0, 349},
      {"small window, text mode", 400, 300, pc::TEXT_MODE, 399, 299, 639, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect picture = hosts::pictureRect(c.windowWidth, c.windowHeight);
    int16_t x = -1;
    int16_t y = -1;
    hosts::windowToPointer(c.x, c.y, picture, hosts::pointerSpace(c.mode), x, y);
    EXPECT_EQ(x, c.pointerX);
    EXPECT_EQ(y, c.pointerY);
  }
}

// Moving across the picture one window pixel at a time reaches every pointer
// position in order, each over an even share of the window (no row or
// column of the mode is skipped or gets twice its share).
TEST(MouseMap, EveryPointerPositionIsReachedInOrder) {
  const int sizes[][2] = {{1024, 768}, {1366, 768}, {700, 900}, {2880, 1800}};
  for (const auto& size : sizes) {
    const Rect picture = hosts::pictureRect(size[0], size[1]);
    for (PointerSpace space :
         {hosts::pointerSpace(pc::CGA_MODE), hosts::pointerSpace(pc::EGA_MODE)}) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " rows " +
                   std::to_string(space.height));
      int previous = 0;
      int run = 0;
      for (int y = picture.y; y < picture.y + picture.h; ++y) {
        int16_t px = 0;
        int16_t py = 0;
        hosts::windowToPointer(picture.x, y, picture, space, px, py);
        ASSERT_TRUE(py == previous || py == previous + 1) << "window row " << y;
        if (py != previous) {
          const double share = static_cast<double>(picture.h) / space.height;
          EXPECT_LE(run, static_cast<int>(share) + 1);
          EXPECT_GE(run, static_cast<int>(share));
          run = 0;
        }
        previous = py;
        ++run;
      }
      EXPECT_EQ(previous, space.height - 1);
    }
  }
}

}  // namespace
