// compareFrames [--integer] WINDOW.png REFERENCE.png...: does the picture in a
// screenshot of the window show one of the reference frames (the headless
// program's frames around the same moment)? The picture is sought where the
// window puts it, 4:3 and letterboxed; the bars must be black. Each frame
// pixel is looked at under its centre: inside an area of one colour the window
// must show that colour, at an edge a colour between those around it. With
// --integer the picture is in whole pixels (integerPictureRect) and every
// window pixel of it must be its frame pixel's colour exactly. Prints the best
// match; exit status 0 when it matches.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/shared/pictureLayout.h"
#include "hosts/shared/png.h"

namespace {

constexpr int TOLERANCE = 6;  // per channel, for rounding in the smooth scale

struct Score {
  long checked = 0;
  long wrong = 0;
};

const uint8_t* pixelAt(const hosts::RgbImage& image, int x, int y) {
  return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

long wrongBars(const hosts::RgbImage& window, const hosts::Rect& picture) {
  long wrong = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      if (x >= picture.x && x < picture.x + picture.w && y >= picture.y &&
          y < picture.y + picture.h) {
        continue;
      }
      const uint8_t* p = pixelAt(window, x, y);
      if (p[0] > TOLERANCE || p[1] > TOLERANCE || p[2] > TOLERANCE) ++wrong;
    }
  }
  return wrong;
}

Score compare(const hosts::RgbImage& window, const hosts::Rect& picture,
              const hosts::RgbImage& frame) {
  Score score;
  for (int fy = 0; fy < frame.height; ++fy) {
    const int wy = picture.y + static_cast<int>((2L * fy + 1) * picture.h / (2L * frame.height));
    for (int fx = 0; fx < frame.width; ++fx) {
      const int wx = picture.x + static_cast<int>((2L * fx + 1) * picture.w / (2L * frame.width));
      const uint8_t* shown = pixelAt(window, wx, wy);
      bool right = true;
      for (int c = 0; c < 3; ++c) {
        int low = 255;
        int high = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = std::clamp(fx + dx, 0, frame.width - 1);
            const int y = std::clamp(fy + dy, 0, frame.height - 1);
            low = std::min<int>(low, pixelAt(frame, x, y)[c]);
            high = std::max<int>(high, pixelAt(frame, x, y)[c]);
          }
        }
        if (shown[c] < low - TOLERANCE || shown[c] > high + TOLERANCE) right = false;
      }
      ++score.checked;
      if (!right) ++score.wrong;
    }
  }
  return score;
}

// Whole pixels: each window pixel is its frame pixel, no colour between.
Score compareBlocks(const hosts::RgbImage& window, const hosts::Rect& picture,
                    const hosts::RgbImage& frame) {
  Score score;
  const int blockX = picture.w / frame.width;
  const int blockY = picture.h / frame.height;
  if (blockX * frame.width != picture.w || blockY * frame.height != picture.h) {
    score.checked = score.wrong = 1;
    return score;
  }
  for (int y = 0; y < picture.h; ++y) {
    for (int x = 0; x < picture.w; ++x) {
      const uint8_t* shown = pixelAt(window, picture.x + x, picture.y + y);
      const uint8_t* wanted = pixelAt(frame, x / blockX, y / blockY);
      ++score.checked;
      if (shown[0] != wanted[0] || shown[1] != wanted[1] || shown[2] != wanted[2]) ++score.wrong;
    }
  }
  return score;
}

}  // namespace

int main(int argc, char** argv) {
  const bool integer = argc > 1 && std::string(argv[1]) == "--integer";
  const int first = integer ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: compareFrames [--integer] WINDOW.png REFERENCE.png...\n");
    return 2;
  }
  hosts::RgbImage window;
  std::string error;
  if (!hosts::readPngFile(argv[first], window, error)) {
    std::fprintf(stderr, "compareFrames: %s: %s\n", argv[first], error.c_str());
    return 2;
  }
  hosts::Rect picture = hosts::pictureRect(window.width, window.height);
  long bars = -1;
  long bestWrong = -1;
  std::string best;
  for (int i = first + 1; i < argc; ++i) {
    hosts::RgbImage frame;
    if (!hosts::readPngFile(argv[i], frame, error)) {
      std::fprintf(stderr, "compareFrames: %s: %s\n", argv[i], error.c_str());
      return 2;
    }
    if (integer) {
      picture = hosts::integerPictureRect(window.width, window.height, frame.width, frame.height);
    }
    const Score score =
        integer ? compareBlocks(window, picture, frame) : compare(window, picture, frame);
    if (bestWrong < 0 || score.wrong < bestWrong) {
      bestWrong = score.wrong;
      best = argv[i];
      bars = wrongBars(window, picture);
    }
    if (bestWrong == 0) break;
  }
  std::printf(
      "%s: picture %dx%d at %d,%d in %dx%d; %ld bar pixels not black; best %s with %ld "
      "pixels wrong\n",
      argv[first], picture.w, picture.h, picture.x, picture.y, window.width, window.height, bars,
      best.c_str(), bestWrong);
  return bars == 0 && bestWrong == 0 ? 0 : 1;
}
