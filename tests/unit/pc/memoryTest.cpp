#include <vector>

#include "unit/pc/machineFixture.h"

namespace {

struct RowsCase {
  const char* name;
  uint8_t mode;
  uint8_t mapMask;
  uint16_t segment;
  uint16_t offset;
  int offsetStep;
  int dataStep;
  int width;
  int rows;
  // The first `matching` bytes of the first row already stand in memory, so
  // only the rest can change anything.
  int matching;
  bool shows;  // whether the picture changes
  // When not negative, memory first holds everything the rows store except
  // their byte `differing` (counted through the rows in order; none when past
  // the last), and `matching` is unused.
  int differing = -1;
};

// Everything the program or a host could see after a write: the frame's
// change flag, the current mode's video memory and all of B800h.
struct Seen {
  bool changed;
  std::vector<uint8_t> video;
  std::vector<uint8_t> b800;
};

class MemoryTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (int i = 0; i < DATA_SIZE; ++i) data[i] = static_cast<uint8_t>(37 * i + 1);
  }

  void pokeOneByOne(const RowsCase& c) {
    for (int row = 0; row < c.rows; ++row) {
      for (int i = 0; i < c.width; ++i)
        pc::pokeByte(c.segment, address(c, row, i), data[row * c.dataStep + i]);
    }
  }

  // What is seen after the rows of `c` are written as rows or one by one.
  Seen seenAfter(const RowsCase& c, bool asRows) {
    restart(pc::MachineConfig{});
    setMode(c.mode);
    pc::outPortWord(0x3C4, static_cast<uint16_t>(c.mapMask << 8 | 0x02));
    if (c.differing >= 0) {
      pokeOneByOne(c);
      const int row = c.differing / c.width;
      const int i = c.differing % c.width;
      if (row < c.rows) {
        pc::pokeByte(c.segment, address(c, row, i),
                     static_cast<uint8_t>(~data[row * c.dataStep + i]));
      }
    } else {
      for (int i = 0; i < c.matching; ++i) pc::pokeByte(c.segment, address(c, 0, i), data[i]);
    }
    static pc::Frame frame;
    pc::renderFrame(frame);
    if (asRows) {
      pc::pokeRows(c.segment, c.offset, c.offsetStep, data, c.dataStep, c.width, c.rows);
    } else {
      pokeOneByOne(c);
    }
    Seen seen{pc::frameChanged(), std::vector<uint8_t>(pc::VIDEO_MEMORY_CAPACITY),
              std::vector<uint8_t>(0x8000)};
    seen.video.resize(pc::videoMemory(seen.video.data(), static_cast<int>(seen.video.size())));
    for (int i = 0; i < 0x8000; ++i) seen.b800[i] = pc::peekByte(0xB800, static_cast<uint16_t>(i));
    return seen;
  }

  void expectAsOneByOne(const RowsCase& c) {
    const Seen oneByOne = seenAfter(c, false);
    const Seen asRows = seenAfter(c, true);
    EXPECT_EQ(oneByOne.changed, c.shows);
    EXPECT_EQ(asRows.changed, oneByOne.changed);
    EXPECT_EQ(asRows.video, oneByOne.video);
    EXPECT_EQ(asRows.b800, oneByOne.b800);
  }

  static uint16_t address(const RowsCase& c, int row, int i) {
    return static_cast<uint16_t>(c.offset + row * c.offsetStep + i);
  }

  static constexpr int DATA_SIZE = 128;
  uint8_t data[DATA_SIZE];
};

// Rows of bytes land exactly as the same bytes written one by one in row
// order: the same memory and the same change notice, at the edges of the
// shown screen, across segment wraps and memory areas, for overlapping rows,
// and with any planes enabled.
TEST_F(MemoryTest, RowsOfBytesActAsTheirBytesOneByOne) {
  const RowsCase cases[] = {
      {"cga row", 6, 0x0F, 0xB800, 0x2000 + 80 * 7 + 3, 80, 6, 6, 1, 0, true},
      {"cga row already there", 6, 0x0F, 0xB800, 80 * 7 + 3, 80, 6, 6, 1, 6, false},
      {"cga bank rows from every other sprite row", 6, 0x0F, 0xB800, 80 * 3, 80, 12, 6, 5, 0, true},
      {"cga change past the shown banks", 6, 0x0F, 0xB800, 0x3FFC, 80, 8, 8, 1, 4, false},
      {"cga change on the last shown byte", 6, 0x0F, 0xB800, 0x3FFC, 80, 8, 8, 1, 3, true},
      {"text change past the page", 3, 0x0F, 0xB800, 3996, 80, 8, 8, 1, 4, false},
      {"ega rows in two planes", 0x10, 0x05, 0xA000, 80 * 300 + 10, 80, 6, 6, 7, 2, true},
      {"ega rows past the shown rows", 0x10, 0x0F, 0xA000, 80 * 350, 80, 3, 3, 4, 0, false},
      {"ega rows running past the shown rows", 0x10, 0x0F, 0xA000, 80 * 349, 80, 3, 3, 4, 0, true},
      {"ega rows overlapping each other", 0x10, 0x0F, 0xA000, 500, 2, 6, 6, 4, 0, true},
      {"ega with no plane enabled", 0x10, 0x00, 0xA000, 100, 80, 6, 6, 3, 0, false},
      {"ega bytes in text mode", 3, 0x0F, 0xA000, 0, 80, 6, 6, 2, 0, false},
      {"rows wrap in their segment", 0x10, 0x0F, 0xA000, 0xFFB0, 80, 4, 4, 3, 0, true},
      {"rows enter B800h from below", 6, 0x0F, 0xB000, 0x7FB0, 80, 4, 4, 3, 0, true},
      {"rows leave B800h", 6, 0x0F, 0xB800, 0x7F00, 80, 4, 4, 4, 0, false},
      {"wide text rows across the page's end", 3, 0x0F, 0xB800, 3990, 1, 20, 17, 3, 0, true},
      {"wide overlapping ega rows", 0x10, 0x0A, 0xA000, 80 * 349 + 77, 3, 17, 17, 5, 0, true},
      {"wide rows wrap in their segment", 0x10, 0x0F, 0xA000, 0xFFF0, 80, 24, 24, 2, 0, true},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectAsOneByOne(c);
  }
}

// Rows are compared and copied a word at a time, so each width from one byte
// to past two words, each start within a word and each byte within it must
// still be noticed alone: a byte that differs in the last of three rows, or
// on either side of the shown screen's end, or none.
TEST_F(MemoryTest, EveryByteOfAWideRowIsNoticedAlone) {
  auto cgaRows = [](int offset, int dataStep, int width, int rows, bool shows, int differing) {
    return RowsCase{"",   6, 0x0F,  0xB800,   static_cast<uint16_t>(offset), 80, dataStep, width,
                    rows, 0, shows, differing};
  };
  for (int width = 1; width <= 17; ++width) {
    for (int start = 0; start < 8; ++start) {
      // The byte that differs in the last row, and then none.
      for (int differing = 2 * width; differing <= 3 * width; ++differing) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", start " << start << ", byte "
                                        << differing - 2 * width);
        expectAsOneByOne(cgaRows(0x2000 + 80 * 9 + start, width + 3, width, 3,
                                 differing < 3 * width, differing));
      }
    }
    // A wholly shown row, then one that runs past the second bank's end
    // after `shown` bytes; the byte that differs is the last shown or the
    // first past the end.
    for (int shown = 1; shown < width; ++shown) {
      for (int differing : {width + shown - 1, width + shown}) {
        SCOPED_TRACE(testing::Message() << "width " << width << " past the end after " << shown
                                        << ", byte " << differing - width);
        expectAsOneByOne(
            cgaRows(0x4000 - 80 - shown, width, width, 2, differing < width + shown, differing));
      }
    }
  }
}

}  // namespace
