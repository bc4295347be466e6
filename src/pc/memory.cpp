// The memory the program touches: B800h (text and CGA bitmap), the four EGA
// planes at A000h written through the Map Mask, and the BIOS tick count.
#include <cstring>

#include "pc/machine.h"
#include "pc/machineState.h"

namespace pc {

uint8_t cgaMemory[CGA_MEMORY_SIZE] = {};
uint8_t egaPlanes[4][EGA_PLANE_SIZE] = {};
uint8_t mapMask = 0x0F;
uint8_t sequencerIndex = 0;

namespace {

constexpr uint32_t EGA_START = 0xA0000;
constexpr uint32_t EGA_END = EGA_START + EGA_PLANE_SIZE;
constexpr uint32_t CGA_START = 0xB8000;
constexpr uint32_t CGA_END = CGA_START + CGA_MEMORY_SIZE;
constexpr uint32_t BIOS_DATA_START = 0x400;
constexpr uint32_t BIOS_DATA_END = 0x500;
constexpr uint32_t TICK_COUNT_START = 0x46C;
constexpr uint32_t TICK_COUNT_END = TICK_COUNT_START + 4;

// Real-mode addressing: segment times 16 plus offset, up to just past 1 MB.
uint32_t linearAddress(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) * 16 + offset;
}

bool cgaOffsetShown(uint32_t offset) {
  if (mode == TEXT_MODE) return offset < TEXT_SCREEN_BYTES;
  if (mode == CGA_MODE) return offset < CGA_SCREEN_BYTES;
  return false;
}

template <typename Word>
Word load(const uint8_t* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

template <typename Word>
void store(uint8_t* at, Word word) {
  std::memcpy(at, &word, sizeof word);
}

// Copies `rows` rows of one to two Words in order, each as its first and its
// last Word (which overlap in a shorter row), and tells whether any byte of
// the first `watchedRows` rows differed; once one has, the rest are only
// copied. Both Words of a row are read before either is stored, so the
// overlap compares as its old bytes.
template <typename Word>
bool copyShortRows(uint8_t* to, int toStep, const uint8_t* from, int fromStep, int width, int rows,
                   int watchedRows) {
  const int last = width - static_cast<int>(sizeof(Word));
  bool differed = false;
  for (int row = 0; row < rows; ++row) {
    uint8_t* const into = to + row * toStep;
    const uint8_t* const source = from + row * fromStep;
    const Word first = load<Word>(source);
    const Word final = load<Word>(source + last);
    if (!differed && row < watchedRows)
      differed = (load<Word>(into) ^ first) != 0 || (load<Word>(into + last) ^ final) != 0;
    store(into, first);
    store(into + last, final);
  }
  return differed;
}

// Rows of two words or more, eight bytes at a time; the last eight of a row
// end with it and may overlap the eight before, already copied and so unchanged.
bool copyLongRows(uint8_t* to, int toStep, const uint8_t* from, int fromStep, int width, int rows,
                  int watchedRows) {
  uint64_t difference = 0;
  for (int row = 0; row < rows; ++row) {
    uint8_t* const into = to + row * toStep;
    const uint8_t* const source = from + row * fromStep;
    const bool watched = difference == 0 && row < watchedRows;
    for (int at = 0; at + 8 < width; at += 8) {
      const auto word = load<uint64_t>(source + at);
      if (watched) difference |= load<uint64_t>(into + at) ^ word;
      store(into + at, word);
    }
    const auto word = load<uint64_t>(source + width - 8);
    if (watched) difference |= load<uint64_t>(into + width - 8) ^ word;
    store(into + width - 8, word);
  }
  return difference != 0;
}

// Rows go in the widest words they hold.
bool copyRowsNoticing(uint8_t* to, int toStep, const uint8_t* from, int fromStep, int width,
                      int rows, int watchedRows) {
  if (width >= 16) return copyLongRows(to, toStep, from, fromStep, width, rows, watchedRows);
  if (width >= 8)
    return copyShortRows<uint64_t>(to, toStep, from, fromStep, width, rows, watchedRows);
  if (width >= 4)
    return copyShortRows<uint32_t>(to, toStep, from, fromStep, width, rows, watchedRows);
  if (width >= 2)
    return copyShortRows<uint16_t>(to, toStep, from, fromStep, width, rows, watchedRows);
  return copyShortRows<uint8_t>(to, toStep, from, fromStep, width, rows, watchedRows);
}

// Copies `count` bytes and tells whether any of the first `watched` of them
// differed, a byte at a time: for the rare row that runs past the shown screen.
bool copyNoticing(uint8_t* to, const uint8_t* from, int count, int watched) {
  uint8_t difference = 0;
  for (int i = 0; i < watched; ++i) difference |= static_cast<uint8_t>(to[i] ^ from[i]);
  for (int i = 0; i < count; ++i) to[i] = from[i];
  return difference != 0;
}

// How many of `rows` rows, row i starting at `at` + i * `step` (step >= 0),
// start before `bound`.
int rowsStartingBefore(int64_t bound, int64_t at, int step, int rows) {
  if (at >= bound) return 0;
  if (step == 0) return rows;
  const int64_t count = (bound - at - 1) / step + 1;
  return count < rows ? static_cast<int>(count) : rows;
}

// Rows into one memory area, row i from data + i * dataStep to memory + at +
// i * step, in row order; tells whether a byte below `shownLimit` changed.
// The shown rows come first, as the step is not negative: those wholly shown
// are compared a word at a time, one running past the limit byte by byte,
// and the unseen rest only copied.
bool storeRows(uint8_t* memory, int at, int step, const uint8_t* data, int dataStep, int width,
               int rows, int shownLimit) {
  const int wholeRows = rowsStartingBefore(shownLimit - width + 1, at, step, rows);
  const int shownRows = rowsStartingBefore(shownLimit, at, step, rows);
  bool changed = copyRowsNoticing(memory + at, step, data, dataStep, width, wholeRows, wholeRows);
  for (int row = wholeRows; row < shownRows; ++row) {
    const int rowAt = at + row * step;
    changed =
        copyNoticing(memory + rowAt, data + row * dataStep, width, shownLimit - rowAt) || changed;
  }
  if (shownRows < rows) {
    copyRowsNoticing(memory + at + shownRows * step, step, data + shownRows * dataStep, dataStep,
                     width, rows - shownRows, 0);
  }
  return changed;
}

}  // namespace

// Reads of the tick count are requests, and polls when the program repeats
// them; the tick moves on while it reads, so the bytes of one count can come
// from either side of a tick. Video memory reads cost nothing.
uint8_t peekByte(uint16_t segment, uint16_t offset) {
  const uint32_t address = linearAddress(segment, offset);
  if (address >= TICK_COUNT_START && address < TICK_COUNT_END) {
    request(BIOS_DATA_READ_COST);
    const int byte = static_cast<int>(address - TICK_COUNT_START);
    const auto value = static_cast<uint8_t>(tickCountAt(machineClock) >> (8 * byte));
    polled(static_cast<PollKind>(POLL_TICK_BYTE_0 + byte), value);
    return value;
  }
  if (address >= BIOS_DATA_START && address < BIOS_DATA_END) {
    busyRequest(BIOS_DATA_READ_COST);
    return 0;
  }
  if (address >= CGA_START && address < CGA_END) return cgaMemory[address - CGA_START];
  return 0;
}

// Video memory writes are no requests, so a blit costs the program nothing;
// they only tell the frame and the idle watch that the program is drawing.
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  const uint32_t address = linearAddress(segment, offset);
  if (address >= CGA_START && address < CGA_END) {
    const uint32_t at = address - CGA_START;
    const bool changed = cgaMemory[at] != value;
    cgaMemory[at] = value;
    videoWritten(changed && cgaOffsetShown(at));
    return;
  }
  if (address >= EGA_START && address < EGA_END) {
    const uint32_t at = address - EGA_START;
    bool changed = false;
    for (int plane = 0; plane < 4; ++plane) {
      if ((mapMask & (1 << plane)) == 0) continue;
      changed = changed || egaPlanes[plane][at] != value;
      egaPlanes[plane][at] = value;
    }
    videoWritten(changed && mode == EGA_MODE && at < EGA_SCREEN_BYTES);
  }
}

// Whole rows a word at a time and one notice for them all; once the picture is
// known to have changed since it was last shown, nothing needs comparing.
// Rows that wrap past the end of their segment or leave a memory area go byte
// by byte instead.
void pokeRows(uint16_t segment, uint16_t offset, int offsetStep, const uint8_t* data, int dataStep,
              int width, int rows) {
  if (width <= 0 || rows <= 0) return;
  const int64_t span = static_cast<int64_t>(rows - 1) * offsetStep + width;
  const uint32_t address = linearAddress(segment, offset);
  const bool inSegment = offsetStep >= 0 && offset + span <= 0x10000;
  if (inSegment && address >= CGA_START && address + span <= CGA_END) {
    const int shownLimit = pictureChanged      ? 0
                           : mode == TEXT_MODE ? TEXT_SCREEN_BYTES
                           : mode == CGA_MODE  ? CGA_SCREEN_BYTES
                                               : 0;
    videoWritten(storeRows(cgaMemory, static_cast<int>(address - CGA_START), offsetStep, data,
                           dataStep, width, rows, shownLimit));
    return;
  }
  if (inSegment && address >= EGA_START && address + span <= EGA_END) {
    const int shownLimit = !pictureChanged && mode == EGA_MODE ? EGA_SCREEN_BYTES : 0;
    bool changed = false;
    for (int plane = 0; plane < 4; ++plane) {
      if ((mapMask & (1 << plane)) == 0) continue;
      changed = storeRows(egaPlanes[plane], static_cast<int>(address - EGA_START), offsetStep, data,
                          dataStep, width, rows, shownLimit) ||
                changed;
    }
    videoWritten(changed);
    return;
  }
  for (int row = 0; row < rows; ++row) {
    for (int i = 0; i < width; ++i) {
      pokeByte(segment, static_cast<uint16_t>(offset + row * offsetStep + i),
               data[row * dataStep + i]);
    }
  }
}

void resetMemory() {
  for (uint8_t& byte : cgaMemory) byte = 0;
  for (auto& plane : egaPlanes) {
    for (uint8_t& byte : plane) byte = 0;
  }
  mapMask = 0x0F;
  sequencerIndex = 0;
}

}  // namespace pc
