// makeIcons: writes the program's icon as PNG files for the desktop's icon
// folders, one SIZE/korvelan.png under DIR for every size asked for, or as
// one Windows icon file holding every size.
//   makeIcons DIR SIZE...
//   makeIcons --ico FILE SIZE...
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/windowIcon.h"
#include "hosts/shared/decimal.h"
#include "hosts/shared/files.h"
#include "hosts/shared/png.h"

namespace {

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An .ico file whose images are PNG files, as Windows reads them since Vista:
// the directory of images (sizes of 256 written as 0), then the images.
std::vector<uint8_t> iconFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
  std::vector<uint8_t> out;
  putLittleEndian(out, 0, 2);
  putLittleEndian(out, 1, 2);  // an icon, not a cursor
  putLittleEndian(out, static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const auto& [size, png] : images) {
    out.push_back(static_cast<uint8_t>(size % 256));
    out.push_back(static_cast<uint8_t>(size % 256));
    out.push_back(0);  // no palette
    out.push_back(0);
    putLittleEndian(out, 1, 2);   // planes
    putLittleEndian(out, 32, 2);  // bits a pixel
    putLittleEndian(out, static_cast<uint32_t>(png.size()), 4);
    putLittleEndian(out, offset, 4);
    offset += static_cast<uint32_t>(png.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc > 1 && std::string(argv[1]) == "--ico";
  const int first = ico ? 3 : 2;
  if (argc <= first) {
    std::fputs("usage: makeIcons DIR SIZE...\n       makeIcons --ico FILE SIZE...\n", stderr);
    return 1;
  }
  std::vector<std::pair<int, std::vector<uint8_t>>> images;
  for (int i = first; i < argc; ++i) {
    int size = 0;
    if (!hosts::parseDecimal(argv[i], 1, desktop::LARGEST_ICON, size)) {
      std::fprintf(stderr, "makeIcons: no icon of size %s\n", argv[i]);
      return 1;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    desktop::drawIcon(pixels.data(), size);
    const std::vector<uint8_t> rgb = hosts::rgbOfArgb(pixels);
    if (ico) {
      images.emplace_back(size, hosts::encodePng(size, size, rgb.data()));
      continue;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / std::to_string(size);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / "korvelan.png").string();
    if (error || !hosts::writePngFile(path, size, size, rgb.data())) {
      std::fprintf(stderr, "makeIcons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (ico) {
    const std::vector<uint8_t> file = iconFile(images);
    std::string error;
    if (!hosts::writeFileAtomically(argv[2], file.data(), file.size(), error)) {
      std::fprintf(stderr, "makeIcons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
