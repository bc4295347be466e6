/*
 * Checks the PNG writer and reader against each other and the reader against files built by hand.
 * A palette frame goes through encodePng and decodePng and must return as the RGB values of its
 * palette. A small encoder made here from zlib calls gives the reader row filters of each kind,
 * and damaged copies of a good file must be refused with a fitting message. The pattern frame is
 * one shared static object, so a second request overwrites the first.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/shared/png.h"

namespace hosts {
namespace {

// A frame in every palette colour, with no two neighbouring rows alike.
const pc::Frame& patternFrame(int width, int height) {
  // The caller gets a reference to this one static frame, so it must finish with one size before
  // asking for the next.
  static pc::Frame frame;
  frame.width = width;
  frame.height = height;
  // The row number is added because 720 / 3 = 240 is a multiple of 16: without it all rows of a
  // 720 wide frame would be equal, and a reader that mixed up rows would pass.
  for (int i = 0; i < width * height; ++i)
    frame.pixels[i] = static_cast<uint8_t>((i / 3 + i / width) % 16);
  return frame;
}

TEST(Png, FramesOfEveryModeComeBackPixelForPixel) {
  const int sizes[3][2] = {{720, 400}, {640, 200}, {640, 350}};
  for (const auto& size : sizes) {
    const pc::Frame& frame = patternFrame(size[0], size[1]);
    RgbImage image;
    std::string error;
    ASSERT_TRUE(decodePng(encodePng(frame), image, error)) << error;
    ASSERT_EQ(image.width, size[0]);
    ASSERT_EQ(image.height, size[1]);
    // Wrong pixels are counted and checked once, so a broken decoder gives one message per size,
    // not up to 288000.
    int wrong = 0;
    for (int i = 0; i < frame.width * frame.height; ++i) {
      const pc::Rgb& want = pc::PALETTE[frame.pixels[i]];
      const uint8_t* got = &image.rgb[i * 3];
      wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
    }
    EXPECT_EQ(wrong, 0) << size[0] << "x" << size[1];
  }
}

void putWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putWord(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  // The checksum covers the type and the data but not the length, which is why those two are
  // joined in body first.
  putWord(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

int paethOf(int a, int b, int c) {
  const int p = a + b - c;
  // Ties go to a, then b, then c, an order the reader must share. With a = 10, b = 20, c = 10, p
  // is 20 and b wins.
  if (std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)) return a;
  return std::abs(p - b) <= std::abs(p - c) ? b : c;
}

// An RGB picture as another program may save it: one row in each of the five
// filters, so a golden picture touched by an image editor still compares.
std::vector<uint8_t> filteredRgbPng(const std::vector<uint8_t>& rgb, int width, int height) {
  const int stride = width * 3;
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    const int filter = y % 5;
    raw.push_back(static_cast<uint8_t>(filter));
    for (int x = 0; x < stride; ++x) {
      // Neighbours are the unfiltered bytes of the same colour channel, three bytes back for the
      // left pixel, and count as 0 outside the picture.
      const int a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const int b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const int c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      const int predictors[5] = {0, a, b, (a + b) / 2, paethOf(a, b, c)};
      // Differences wrap modulo 256: 5 - 10 is stored as 251, and adding 10 again gives 5.
      raw.push_back(static_cast<uint8_t>((rgb[y * stride + x] - predictors[filter]) & 0xFF));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  // size goes in as the room available and comes back as the bytes written, so packed is trimmed
  // afterwards.
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putWord(header, static_cast<uint32_t>(width));
  putWord(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", {});
  return png;
}

TEST(Png, ReadsEveryRowFilter) {
  // Ten rows use each of the five filters twice.
  const int width = 7;
  const int height = 10;
  std::vector<uint8_t> rgb(width * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 37 + i * i) % 256);
  RgbImage image;
  std::string error;
  ASSERT_TRUE(decodePng(filteredRgbPng(rgb, width, height), image, error)) << error;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.rgb, rgb);
}

TEST(Png, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = encodePng(patternFrame(640, 200));
  struct Damage {
    const char* what;
    std::vector<uint8_t> file;
    const char* error;
  };
  std::vector<uint8_t> flipped = good;
  // The signature takes 8 bytes and the header chunk 25, so offset 40 is the last type byte of the
  // next chunk, which its checksum covers.
  flipped[40] ^= 0x01;  // inside the palette chunk
  const Damage cases[] = {
      {"empty", {}, "not a PNG"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
       "ends inside a chunk"},
      {"one bit flipped", flipped, "checksum"},
  };
  for (const Damage& d : cases) {
    RgbImage image;
    std::string error;
    EXPECT_FALSE(decodePng(d.file, image, error)) << d.what;
    EXPECT_NE(error.find(d.error), std::string::npos) << d.what << ": " << error;
  }
}

}  // namespace
}  // namespace hosts
