// The one random generator of the program: 15-bit linear congruential, seeded
// with 1 at power-on and never reseeded.
#pragma once

#include <cstdint>

extern uint32_t randomSeed;
extern uint32_t randomDraws;  // values drawn since power-on

// seed = seed * 22695477 + 1 (mod 2^32); returns bits 16-30 of the new seed.
int16_t nextRandom();
// Back to the power-on state (seed 1, no draws).
void resetRandom();
