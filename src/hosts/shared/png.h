// PNG pictures: the machine's frame written as an 8-bit indexed image with the
// machine's palette, a scaled picture as 8-bit RGB, and either read back as
// RGB for comparing pictures by pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

namespace hosts {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, rows top to bottom
};

// The frame as a PNG file image, coloured by pc::PALETTE.
std::vector<uint8_t> encodePng(const pc::Frame& frame);
// Non-interlaced PNG of 8-bit grey, RGB, RGBA or indexed colour (indexed also
// at 1, 2 and 4 bits) into RGB. On failure returns false with `error` set.
bool decodePng(const std::vector<uint8_t>& file, RgbImage& image, std::string& error);

// 0xAARRGGBB pixels as the three bytes a pixel that RGB images hold.
std::vector<uint8_t> rgbOfArgb(const std::vector<uint32_t>& pixels);

// `rgb` holds three bytes a pixel, rows from the top.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgb);

// Replaces the file whole or leaves it as it was (see writeFileAtomically).
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgb);
bool readPngFile(const std::string& path, RgbImage& image, std::string& error);

}  // namespace hosts
