// The memory the program touches: B800h (text and CGA bitmap), the four EGA
// planes at A000h written through the Map Mask, and the BIOS tick count.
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

// Copies `count` bytes and tells whether any of the first `watched` of them
// differed. It always reads every byte, so it stays a plain loop and not a
// library compare.
bool copyNoticing(uint8_t* to, const uint8_t* from, int count, int watched) {
  uint8_t difference = 0;
  for (int i = 0; i < watched; ++i) difference |= static_cast<uint8_t>(to[i] ^ from[i]);
  for (int i = 0; i < count; ++i) to[i] = from[i];
  return difference != 0;
}

int clampedCount(int limit, uint32_t at, int count) {
  const int64_t room = static_cast<int64_t>(limit) - at;
  return room <= 0 ? 0 : room < count ? static_cast<int>(room) : count;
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

// Whole rows in plain stores and one notice for them all. Rows that wrap past
// the end of their segment or leave a memory area go byte by byte instead.
void pokeRows(uint16_t segment, uint16_t offset, int offsetStep, const uint8_t* data, int dataStep,
              int width, int rows) {
  if (width <= 0 || rows <= 0) return;
  const int64_t span = static_cast<int64_t>(rows - 1) * offsetStep + width;
  const uint32_t address = linearAddress(segment, offset);
  const bool inSegment = offsetStep >= 0 && offset + span <= 0x10000;
  if (inSegment && address >= CGA_START && address + span <= CGA_END) {
    const int shownLimit = mode == TEXT_MODE  ? TEXT_SCREEN_BYTES
                           : mode == CGA_MODE ? CGA_SCREEN_BYTES
                                              : 0;
    bool changed = false;
    for (int row = 0; row < rows; ++row) {
      const uint32_t at = address - CGA_START + row * offsetStep;
      changed = copyNoticing(cgaMemory + at, data + row * dataStep, width,
                             clampedCount(shownLimit, at, width)) ||
                changed;
    }
    videoWritten(changed);
    return;
  }
  if (inSegment && address >= EGA_START && address + span <= EGA_END) {
    const int shownLimit = mode == EGA_MODE ? EGA_SCREEN_BYTES : 0;
    bool changed = false;
    for (int plane = 0; plane < 4; ++plane) {
      if ((mapMask & (1 << plane)) == 0) continue;
      for (int row = 0; row < rows; ++row) {
        const uint32_t at = address - EGA_START + row * offsetStep;
        changed = copyNoticing(egaPlanes[plane] + at, data + row * dataStep, width,
                               clampedCount(shownLimit, at, width)) ||
                  changed;
      }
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
