// Random bits from the operating system's generator, for the ids a hosted
// room is known by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace desktop {

// Fills `bytes`: false when the system has no random bits to give.
bool systemRandom(uint8_t* bytes, size_t count);

}  // namespace desktop
