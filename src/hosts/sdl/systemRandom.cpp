/*
 * Fills a buffer from the kernel's generator, asking again for the rest after a short read or an
 * interrupting signal.
 */
#include "hosts/sdl/systemRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace desktop {

bool systemRandom(uint8_t* bytes, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace desktop
