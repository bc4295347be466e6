#include <cstring>
#include <vector>

#include "unit/pc/machineFixture.h"

namespace {

using MemoryTest = MachineTest;

struct RunCase {
  const char* name;
  uint8_t mode;
  uint8_t mapMask;
  uint16_t segment;
  uint16_t offset;
  int count;
  // Byte i of the run is 0x11 * i; the first `matching` of them already stand
  // in memory, so only the rest can change anything.
  int matching;
  bool shows;  // whether the picture changes
};

// Everything the program or a host could see after a write: the frame's
// change flag, the current mode's video memory and all of B800h.
struct Seen {
  bool changed;
  std::vector<uint8_t> video;
  std::vector<uint8_t> b800;
};

// A run of bytes lands exactly as the same bytes written one by one: the same
// memory and the same change notice, at the edges of the shown screen, across
// segment wraps and memory areas, and with any planes enabled.
TEST_F(MemoryTest, ARunOfBytesActsAsItsBytesOneByOne) {
  const RunCase cases[] = {
      {"cga row", 6, 0x0F, 0xB800, 0x2000 + 80 * 7 + 3, 6, 0, true},
      {"cga row already there", 6, 0x0F, 0xB800, 80 * 7 + 3, 6, 6, false},
      {"cga change past the shown banks", 6, 0x0F, 0xB800, 0x3FFC, 8, 4, false},
      {"cga change on the last shown byte", 6, 0x0F, 0xB800, 0x3FFC, 8, 3, true},
      {"text change past the page", 3, 0x0F, 0xB800, 3996, 8, 4, false},
      {"ega row in two planes", 0x10, 0x05, 0xA000, 80 * 300 + 10, 6, 2, true},
      {"ega change past the shown rows", 0x10, 0x0F, 0xA000, 27996, 8, 4, false},
      {"ega with no plane enabled", 0x10, 0x00, 0xA000, 100, 6, 0, false},
      {"ega bytes in text mode", 3, 0x0F, 0xA000, 0, 6, 0, false},
      {"offset wraps in its segment", 0x10, 0x0F, 0xA000, 0xFFFC, 8, 0, true},
      {"run enters B800h from below", 6, 0x0F, 0xB000, 0x7FFC, 8, 0, true},
      {"run leaves B800h", 6, 0x0F, 0xB800, 0x7FFC, 8, 0, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t bytes[16];
    for (int i = 0; i < c.count; ++i) bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));

    auto write = [this, &c, &bytes](bool asRun) {
      restart(pc::MachineConfig{});
      setMode(c.mode);
      pc::outPortWord(0x3C4, static_cast<uint16_t>(c.mapMask << 8 | 0x02));
      for (int i = 0; i < c.matching; ++i)
        pc::pokeByte(c.segment, static_cast<uint16_t>(c.offset + i), bytes[i]);
      static pc::Frame frame;
      pc::renderFrame(frame);
      if (asRun) {
        pc::pokeBytes(c.segment, c.offset, bytes, c.count);
      } else {
        for (int i = 0; i < c.count; ++i)
          pc::pokeByte(c.segment, static_cast<uint16_t>(c.offset + i), bytes[i]);
      }
      Seen seen{pc::frameChanged(), std::vector<uint8_t>(4 * 28000), std::vector<uint8_t>(0x8000)};
      seen.video.resize(pc::videoMemory(seen.video.data(), static_cast<int>(seen.video.size())));
      for (int i = 0; i < 0x8000; ++i)
        seen.b800[i] = pc::peekByte(0xB800, static_cast<uint16_t>(i));
      return seen;
    };
    const Seen oneByOne = write(false);
    const Seen run = write(true);
    EXPECT_EQ(oneByOne.changed, c.shows);
    EXPECT_EQ(run.changed, oneByOne.changed);
    EXPECT_EQ(run.video, oneByOne.video);
    EXPECT_EQ(run.b800, oneByOne.b800);
  }
}

}  // namespace
