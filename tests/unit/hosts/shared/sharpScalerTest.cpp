#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/pictureLayout.h"
#include "hosts/shared/sharpScaler.h"

namespace {

// A palette of 16 far-apart greys, so that a blend is told from a pure colour.
pc::Rgb GREYS[16];

class SharpScaler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 16; ++i) {
      const auto v = static_cast<uint8_t>(i * 17);
      GREYS[i] = {v, v, v};
    }
  }
  void TearDown() override { hosts::resetSharpScalerState(); }

  // The frame scaled to `width` x `height` with the factors the window uses.
  std::vector<uint32_t> scale(const pc::Frame& frame, int width, int height) {
    const hosts::PreScale s =
        hosts::preScale(frame.width, frame.height, hosts::Rect{0, 0, width, height}, 8192);
    hosts::prepareSharpScale(frame.width, frame.height, width, height, s.x, s.y);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    hosts::sharpScale(frame, GREYS, out.data(), width * 4);
    return out;
  }
  // The EGA frame in stripes of about `run` pixels, for a change to be made
  // to a copy of; the copy is returned, still empty.
  std::unique_ptr<pc::Frame> striped(int run) {
    auto after = std::make_unique<pc::Frame>();
    frame_->width = after->width = 640;
    frame_->height = after->height = 350;
    for (int i = 0; i < 640 * 350; ++i)
      frame_->pixels[i] = static_cast<uint8_t>((i / run + i / 640) % 16);
    return after;
  }
  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();
};

// Every pixel of `area` in `frame` another colour.
void changePixels(pc::Frame& frame, const hosts::Rect& area) {
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) frame.pixels[y * 640 + x] ^= 9;
  }
}

uint8_t grey(uint32_t pixel) {
  return static_cast<uint8_t>(pixel & 0xFF);
}

TEST_F(SharpScaler, WholeFactorsGiveTheFrameEnlargedPixelForPixel) {
  pc::Frame& frame = *frame_;
  frame.width = 640;
  frame.height = 200;
  for (int i = 0; i < 640 * 200; ++i)
    frame.pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  const std::vector<uint32_t> out = scale(frame, 1280, 800);
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 1280; ++x) {
      ASSERT_EQ(out[y * 1280 + x],
                0xFF000000u | (GREYS[frame.pixels[(y / 4) * 640 + x / 2]].r * 0x10101u))
          << x << "," << y;
    }
  }
}

// Across an edge between two colours, at any place and any window size, the
// picture changes within one window pixel: sharp, and never smeared.
TEST_F(SharpScaler, EdgesStayOnePixelWide) {
  pc::Frame& frame = *frame_;
  const int frames[][2] = {{720, 400}, {640, 200}, {640, 350}};
  const int heights[] = {480, 576, 700, 768, 1080, 1417};
  for (const auto& size : frames) {
    frame.width = size[0];
    frame.height = size[1];
    for (int height : heights) {
      const int width = height * 4 / 3;
      for (int edge : {1, 97, size[0] / 2 + 1, size[0] - 1}) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " to " +
                     std::to_string(width) + "x" + std::to_string(height) + " edge at " +
                     std::to_string(edge));
        for (int y = 0; y < size[1]; ++y) {
          for (int x = 0; x < size[0]; ++x) frame.pixels[y * size[0] + x] = x < edge ? 0 : 15;
        }
        const std::vector<uint32_t> out = scale(frame, width, height);
        int blended = 0;
        for (int x = 0; x < width; ++x) {
          const uint8_t g = grey(out[(height / 2) * width + x]);
          if (g != 0 && g != 255) ++blended;
          if (x > 0) {
            ASSERT_GE(g, grey(out[(height / 2) * width + x - 1]));
          }
        }
        EXPECT_LE(blended, 1);
      }
    }
  }
}

// Every window pixel is the colour of the frame pixel under its centre or a
// blend of that pixel with a neighbour; one inside an area of one colour is
// exactly that colour.
TEST_F(SharpScaler, ColoursComeFromThePixelsUnderneath) {
  pc::Frame& frame = *frame_;
  frame.width = 640;
  frame.height = 350;
  uint32_t seed = 1;
  for (int i = 0; i < 640 * 350; ++i) {
    seed = seed * 1103515245u + 12345u;
    frame.pixels[i] = static_cast<uint8_t>((seed >> 16) % 3 == 0 ? (seed >> 20) % 16 : 5);
  }
  const int width = 1000;
  const int height = 750;
  const std::vector<uint32_t> out = scale(frame, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int fx = static_cast<int>((x + 0.5) * 640 / width);
      const int fy = static_cast<int>((y + 0.5) * 350 / height);
      int low = 255;
      int high = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = std::clamp(fx + dx, 0, 639);
          const int sy = std::clamp(fy + dy, 0, 349);
          low = std::min<int>(low, GREYS[frame.pixels[sy * 640 + sx]].r);
          high = std::max<int>(high, GREYS[frame.pixels[sy * 640 + sx]].r);
        }
      }
      const int g = grey(out[y * width + x]);
      ASSERT_GE(g, low) << x << "," << y;
      ASSERT_LE(g, high) << x << "," << y;
      if (low == high) {
        ASSERT_EQ(g, low) << x << "," << y;
      }
    }
  }
}

// Drawing only the part a change touches leaves the same picture as drawing
// it all again: the cursor's cell, a lone pixel, a corner, nothing at all.
TEST_F(SharpScaler, DrawingOnlyTheChangeGivesTheWholePicture) {
  const std::unique_ptr<pc::Frame> after = striped(7);
  const pc::Frame& before = *frame_;
  struct Change {
    const char* name;
    int x, y, w, h;
  };
  const Change changes[] = {
      {"a cell", 200, 154, 48, 38},  {"one pixel", 333, 101, 1, 1}, {"the corner", 639, 349, 1, 1},
      {"the top row", 0, 0, 640, 1}, {"nothing", 0, 0, 0, 0},
  };
  const int width = 1000;
  const int height = 750;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    std::copy(before.pixels, before.pixels + 640 * 350, after->pixels);
    changePixels(*after, {c.x, c.y, c.w, c.h});
    const hosts::Rect changed = hosts::changedArea(*after, before);
    EXPECT_EQ(changed.x, c.w > 0 ? c.x : 0);
    EXPECT_EQ(changed.w, c.w);
    EXPECT_EQ(changed.h, c.h);
    std::vector<uint32_t> partial = scale(before, width, height);
    hosts::sharpScale(*after, GREYS, partial.data(), width * 4, hosts::pictureArea(changed));
    EXPECT_EQ(partial, scale(*after, width, height));
  }
}

// A twinkle in far-apart places is as many small areas; drawing only them
// still gives the whole picture.
TEST_F(SharpScaler, ChangesFarApartAreTheirOwnAreas) {
  const std::unique_ptr<pc::Frame> after = striped(5);
  const pc::Frame& before = *frame_;
  using hosts::Rect;
  struct Case {
    const char* name;
    std::vector<Rect> changes;
    std::vector<Rect> areas;
  };
  const int gap = hosts::CHANGE_GAP;
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{333, 101, 1, 1}}, {{333, 101, 1, 1}}},
      {"two corners of a row",
       {{0, 20, 18, 16}, {622, 24, 18, 16}},
       {{0, 20, 18, 20}, {622, 20, 18, 20}}},
      {"top and bottom of a column",
       {{347, 3, 18, 16}, {347, 327, 18, 16}},
       {{347, 3, 18, 16}, {347, 327, 18, 16}}},
      {"closer than the gap",
       {{100, 100, 4, 4}, {104 + gap - 1, 100 + 4 + gap - 1, 4, 4}},
       {{100, 100, 4 + gap - 1 + 4, 4 + gap - 1 + 4}}},
      {"just the gap apart",
       {{100, 100, 4, 4}, {104 + gap, 100, 4, 4}},
       {{100, 100, 4, 4}, {104 + gap, 100, 4, 4}}},
      {"more groups than areas",
       {{0, 0, 1, 1},
        {100, 0, 1, 1},
        {200, 0, 1, 1},
        {300, 0, 1, 1},
        {0, 100, 1, 1},
        {100, 100, 1, 1},
        {200, 100, 1, 1},
        {300, 100, 1, 1},
        {639, 349, 1, 1}},
       {{0, 0, 640, 350}}},
  };
  const int width = 1000;
  const int height = 750;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(before.pixels, before.pixels + 640 * 350, after->pixels);
    for (const Rect& change : c.changes) changePixels(*after, change);
    Rect areas[8];
    const int count = hosts::changedAreas(*after, before, areas, 8);
    ASSERT_EQ(count, static_cast<int>(c.areas.size()));
    std::vector<uint32_t> partial = scale(before, width, height);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(areas[i].x, c.areas[i].x);
      EXPECT_EQ(areas[i].y, c.areas[i].y);
      EXPECT_EQ(areas[i].w, c.areas[i].w);
      EXPECT_EQ(areas[i].h, c.areas[i].h);
      hosts::sharpScale(*after, GREYS, partial.data(), width * 4, hosts::pictureArea(areas[i]));
    }
    EXPECT_EQ(partial, scale(*after, width, height));
  }
}

}  // namespace
