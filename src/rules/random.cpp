#include "rules/random.h"

uint32_t randomSeed = 1;
uint32_t randomDraws = 0;

int16_t nextRandom() {
  // Unsigned 32-bit arithmetic wraps modulo 2^32 by definition, as the generator wants.
  randomSeed = randomSeed * 22695477u + 1u;
  ++randomDraws;
  return static_cast<int16_t>((randomSeed >> 16) & 0x7FFF);
}

void resetRandom() {
  randomSeed = 1;
  randomDraws = 0;
}
