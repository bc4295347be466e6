// The secrets that open a room: random ids from the operating system, written
// in URL-safe text, and their comparison in constant time.
#pragma once

#include <string>
#include <string_view>

namespace server {

// 128 random bits from getrandom(2) as 22 characters of base64url. The
// operating system's generator is seeded at boot; a failure is fatal.
std::string newCapability();

// Whether `given` equals `held`, in a time that depends on their lengths only.
bool sameCapability(std::string_view given, std::string_view held);

// Whether `text` could be a capability at all: 22 base64url characters.
bool looksLikeCapability(std::string_view text);

}  // namespace server
