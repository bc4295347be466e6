// A picture saved as a PNG file: 8-bit RGB, compressed with zlib.
#pragma once

#include <cstdint>

namespace desktop {

// `rgb` holds three bytes a pixel, rows from the top. Returns false when the
// file cannot be written.
bool writePngFile(const char* path, int width, int height, const uint8_t* rgb);

}  // namespace desktop
