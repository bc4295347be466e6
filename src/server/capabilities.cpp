#include "server/capabilities.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace server {

namespace {

constexpr size_t CAPABILITY_BYTES = 16;
constexpr size_t CAPABILITY_LENGTH = 22;  // 128 bits at 6 bits a character
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

std::string newCapability() {
  uint8_t bytes[CAPABILITY_BYTES];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Without the system's randomness no room could be kept private.
      std::cerr << "korvelan-server: no random numbers from the system: " << std::strerror(errno)
                << "\n";
      std::abort();
    }
    filled += static_cast<size_t>(got);
  }
  std::string text;
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += ALPHABET[(bits >> count) & 63];
    }
  }
  if (count > 0) text += ALPHABET[(bits << (6 - count)) & 63];
  return text;
}

bool sameCapability(std::string_view given, std::string_view held) {
  if (given.size() != held.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < held.size(); ++i)
    difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(held[i]);
  return difference == 0;
}

bool looksLikeCapability(std::string_view text) {
  if (text.size() != CAPABILITY_LENGTH) return false;
  for (char c : text)
    if (std::strchr(ALPHABET, c) == nullptr || c == '\0') return false;
  return true;
}

}  // namespace server
