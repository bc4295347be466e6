// makeIcons: writes the program's icon as PNG files for the desktop's icon
// folders, one SIZE/korvelan.png under DIR for every size asked for.
//   makeIcons DIR SIZE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/windowIcon.h"
#include "hosts/shared/png.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: makeIcons DIR SIZE...\n", stderr);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > desktop::LARGEST_ICON) {
      std::fprintf(stderr, "makeIcons: no icon of size %s\n", argv[i]);
      return 1;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    desktop::drawIcon(pixels.data(), size);
    const std::vector<uint8_t> rgb = hosts::rgbOfArgb(pixels);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / std::to_string(size);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / "korvelan.png").string();
    if (error || !hosts::writePngFile(path, size, size, rgb.data())) {
      std::fprintf(stderr, "makeIcons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
