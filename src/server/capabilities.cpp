/*
 * Makes room ids from the kernel's random bytes and compares or checks them as text, leaving the
 * text format to the hosts helpers.
 */
#include "server/capabilities.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "hosts/shared/onlineLink.h"

namespace server {

std::string newCapability() {
  std::array<uint8_t, hosts::ID_BYTES> bytes;
  size_t filled = 0;
  // getrandom may return fewer bytes than asked, so each pass continues where the last one
  // stopped.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Without the system's randomness no room could be kept private.
      std::cerr << "korvelan-server: no random numbers from the system: " << std::strerror(errno)
                << "\n";
      std::abort();
    }
    filled += static_cast<size_t>(got);
  }
  return hosts::idText(bytes);
}

bool sameCapability(std::string_view given, std::string_view held) {
  // Equal lengths also keep given[i] in bounds below.
  if (given.size() != held.size()) return false;
  unsigned difference = 0;
  // No early exit: 'a' against 'c' leaves 2 in difference, and later equal bytes cannot clear it.
  for (size_t i = 0; i < held.size(); ++i)
    difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(held[i]);
  return difference == 0;
}

// sessionTarget() refuses a room id that fails this, before any upgrade.
bool looksLikeCapability(std::string_view text) {
  return hosts::isCapability(text);
}

}  // namespace server
