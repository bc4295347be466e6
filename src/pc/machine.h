// The PC as the program sees it: one register block, interrupts, I/O ports and
// the memory the program touches (text/CGA memory at B800h, the EGA/VGA planes
// at A000h, the BIOS tick count at 0040:006Ch). Only screen/ and devices/ use it.
#pragma once

#include <cstdint>

namespace pc {

// The register block the program issues every interrupt from. It lives for the
// whole run, so a register the caller does not set keeps its last value.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};
extern Registers regs;

inline uint8_t lowByte(uint16_t r) {
  return static_cast<uint8_t>(r & 0xFF);
}
inline uint8_t highByte(uint16_t r) {
  return static_cast<uint8_t>(r >> 8);
}
inline void setLowByte(uint16_t& r, uint8_t v) {
  r = static_cast<uint16_t>((r & 0xFF00) | v);
}
inline void setHighByte(uint16_t& r, uint8_t v) {
  r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
}

// INT 10h (video BIOS), 21h (DOS) and 33h (mouse driver) with `regs`.
void interrupt(uint8_t number);

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);
// A word to port p writes its low byte to p and its high byte to p + 1.
void outPortWord(uint16_t port, uint16_t value);

// Memory at segment:offset. Writes reach B800h and A000h (through the Map
// Mask); reads serve B800h and the BIOS data area at 0040h.
uint8_t peekByte(uint16_t segment, uint16_t offset);
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// `rows` rows of `width` bytes, row i from data + i * dataStep to
// segment:offset + i * offsetStep, exactly as that many pokeByte calls in row
// order would store them.
void pokeRows(uint16_t segment, uint16_t offset, int offsetStep, const uint8_t* data, int dataStep,
              int width, int rows);

}  // namespace pc
