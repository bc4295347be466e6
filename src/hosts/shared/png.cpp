/*
 * Turns pixels into PNG files in memory and back, with thin wrappers that do the disk access. Both
 * encoders share one routine that emits header, optional palette, compressed rows and end marker
 * as checksummed chunks. Decoding runs the other way: it walks the chunks and gathers the
 * compressed data, then inflates it, undoes the row filters and expands each pixel to three RGB
 * bytes. Failures in decoding come back as false with a message in the error string.
 */
#include "hosts/shared/png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/shared/files.h"

namespace hosts {

namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int LARGEST_SIDE =
    16384;  // far beyond any frame; keeps a damaged file from asking for gigabytes

// PNG stores its integers with the most significant byte first, whatever the host's own byte
// order.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The length field counts the data alone, while the checksum covers the type and the data. That is
// why `start` is taken after the length is written and the CRC runs over size + 4 bytes. An empty
// chunk may pass a null pointer with size 0.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  putBigEndian(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
  putBigEndian(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With 50, 60
// and 52 the estimate is 58, the distances are 8, 2 and 6, and b is returned. The order of the
// tests matters: the format settles ties as a, then b, then c, and another order would decode
// wrong bytes.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; `stride` bytes a row after the filter byte.
bool unfilter(std::vector<uint8_t>& data, int height, size_t stride, int pixelBytes,
              std::string& error) {
  for (int y = 0; y < height; ++y) {
    // Each row takes stride + 1 bytes because its filter type comes first. Rows go top to bottom
    // and bytes left to right, since the filters refer to neighbours that are already restored.
    uint8_t* row = data.data() + y * (stride + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    const uint8_t* prev = y > 0 ? cur - (stride + 1) : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      // Neighbours outside the picture count as 0. The left neighbour is the same byte of the
      // previous pixel, hence the step of pixelBytes rather than 1.
      const int a = x >= static_cast<size_t>(pixelBytes) ? cur[x - pixelBytes] : 0;
      const int b = prev ? prev[x] : 0;
      const int c = prev && x >= static_cast<size_t>(pixelBytes) ? prev[x - pixelBytes] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = b;
          break;
        case 3:
          add = (a + b) / 2;
          break;
        case 4:
          add = paeth(a, b, c);
          break;
        default:
          error = "unknown row filter " + std::to_string(filter);
          return false;
      }
      // The sum wraps modulo 256, as the filters require: 200 plus 100 becomes 44.
      cur[x] = static_cast<uint8_t>((cur[x] + add) & 0xFF);
    }
  }
  return true;
}

// One PNG of `height` rows of `rowBytes` each: the header with the colour
// type, the palette when there is one, and the rows unfiltered (the pictures
// are flat colour and compress well as they are).
std::vector<uint8_t> encodeImage(int width, int height, uint8_t colourType, const uint8_t* rows,
                                 size_t rowBytes, const uint8_t* palette, size_t paletteBytes) {
  std::vector<uint8_t> out(SIGNATURE, SIGNATURE + 8);
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a sample
  header[9] = colourType;
  putChunk(out, "IHDR", header, sizeof header);
  if (palette != nullptr) putChunk(out, "PLTE", palette, paletteBytes);

  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (rowBytes + 1));
  for (int y = 0; y < height; ++y) {
    // Filter type 0, meaning the row's bytes follow unchanged.
    raw.push_back(0);
    const uint8_t* row = rows + y * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // compressBound gives the worst case, so the buffer can hold any result. compress2 then lowers
  // packedSize to the bytes really written, and only those go into the chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // zlib's default level: the best one takes seven times as long for files a third smaller.
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
            Z_DEFAULT_COMPRESSION);
  putChunk(out, "IDAT", packed.data(), packedSize);
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

// Writes colour type 3, where each pixel byte is an index into the 16 palette entries. The frame's
// pixels are read as rows of exactly `width` bytes with no padding between them.
std::vector<uint8_t> encodePng(const pc::Frame& frame) {
  uint8_t palette[16 * 3];
  for (int i = 0; i < 16; ++i) {
    palette[3 * i] = pc::PALETTE[i].r;
    palette[3 * i + 1] = pc::PALETTE[i].g;
    palette[3 * i + 2] = pc::PALETTE[i].b;
  }
  return encodeImage(frame.width, frame.height, 3, frame.pixels, static_cast<size_t>(frame.width),
                     palette, sizeof palette);
}

// Drops the alpha byte and puts red first: 0xFF112233 becomes 11, 22, 33 in hexadecimal.
std::vector<uint8_t> rgbOfArgb(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return rgb;
}

// Colour type 2, three bytes a pixel without a palette; `rgb` must hold width * height * 3 bytes.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgb) {
  return encodeImage(width, height, 2, rgb, static_cast<size_t>(width) * 3, nullptr, 0);
}

// `image` is left alone until the data has been inflated and unfiltered, but a bad colour index
// can still fail after it is partly filled. Its contents count only when the result is true.
bool decodePng(const std::vector<uint8_t>& file, RgbImage& image, std::string& error) {
  if (file.size() < 8 || std::memcmp(file.data(), SIGNATURE, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  int width = 0;
  int height = 0;
  int depth = 0;
  int colourType = -1;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> packed;
  bool sawEnd = false;
  size_t at = 8;
  while (!sawEnd) {
    // Length, type and checksum take 12 bytes even in an empty chunk. `at` never passes the file's
    // end, so the subtraction cannot wrap, and comparing the size with what remains avoids an
    // overflowing sum. A file without an end chunk also stops here.
    if (file.size() - at < 12) {
      error = "file ends inside a chunk";
      return false;
    }
    const uint32_t size = bigEndian(&file[at]);
    if (size > file.size() - at - 12) {
      error = "file ends inside a chunk";
      return false;
    }
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = &file[at + 8];
    const uint32_t storedCrc = bigEndian(data + size);
    if (static_cast<uint32_t>(crc32(0, type, size + 4)) != storedCrc) {
      error = "chunk checksum does not match";
      return false;
    }
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (size != 13) {
        error = "bad header chunk";
        return false;
      }
      const uint32_t w = bigEndian(data);
      const uint32_t h = bigEndian(data + 4);
      if (w == 0 || h == 0 || w > LARGEST_SIDE || h > LARGEST_SIDE) {
        error = "picture size out of range";
        return false;
      }
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      depth = data[8];
      colourType = data[9];
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) {
        error = "unsupported compression, filter or interlace method";
        return false;
      }
      const bool indexed =
          colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8);
      const bool direct = (colourType == 0 || colourType == 2 || colourType == 6) && depth == 8;
      if (!indexed && !direct) {
        error = "unsupported colour type " + std::to_string(colourType) + " at depth " +
                std::to_string(depth);
        return false;
      }
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      palette.assign(data, data + size);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      packed.insert(packed.end(), data, data + size);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
    }
    // Chunks of other types are passed over once their checksum has matched.
    at += size + 12;
  }
  // The header check refuses a width of 0, so 0 here means that no header was seen.
  if (width == 0) {
    error = "no header chunk";
    return false;
  }
  const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
  // Rows are padded to whole bytes: 10 pixels at depth 1 take 2 bytes.
  const size_t stride = (static_cast<size_t>(width) * channels * depth + 7) / 8;
  std::vector<uint8_t> raw(static_cast<size_t>(height) * (stride + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The data must fill the buffer exactly; too much makes uncompress fail, too little shows in
  // rawSize.
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    error = "picture data does not inflate to its size";
    return false;
  }
  // Pixels smaller than a byte still use a filter step of 1, which the rounding up provides.
  if (!unfilter(raw, height, stride, (channels * depth + 7) / 8, error)) return false;

  image.width = width;
  image.height = height;
  image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + y * (stride + 1) + 1;
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (colourType == 3) {
        const int bit = x * depth;
        // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10: byte
        // 1, shifted right by 4 and masked with 3.
        const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        // Also catches an indexed picture with no palette chunk, whose palette is empty.
        if (static_cast<size_t>(index) * 3 + 3 > palette.size()) {
          error = "colour index " + std::to_string(index) + " outside the palette";
          return false;
        }
        std::memcpy(out, &palette[index * 3], 3);
      } else if (colourType == 0) {
        out[0] = out[1] = out[2] = row[x];
      } else {
        // Copies three bytes from a step of `channels`, so the alpha of colour type 6 is
        // discarded.
        std::memcpy(out, row + x * channels, 3);
      }
    }
  }
  return true;
}

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgb) {
  // Checked before encoding, where a negative size would turn into a huge unsigned one.
  if (width <= 0 || height <= 0) return false;
  const std::vector<uint8_t> file = encodePng(width, height, rgb);
  std::string error;
  return writeFileAtomically(path, file.data(), file.size(), error);
}

bool readPngFile(const std::string& path, RgbImage& image, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n = 0;
  // Reads until nothing more comes, so the size need not be known beforehand. A file cut short is
  // then refused by decodePng's chunk checks.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  std::fclose(f);
  return decodePng(data, image, error);
}

}  // namespace hosts
