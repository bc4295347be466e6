// rand_s takes its bits from the system's generator, and is declared only
// when this is asked for before the C library's first header.
#define _CRT_RAND_S

#include <stdlib.h>

#include <cstring>

#include "hosts/sdl/systemRandom.h"

namespace desktop {

bool systemRandom(uint8_t* bytes, size_t count) {
  for (size_t at = 0; at < count; at += sizeof(unsigned int)) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return false;
    std::memcpy(bytes + at, &word, count - at < sizeof word ? count - at : sizeof word);
  }
  return true;
}

}  // namespace desktop
