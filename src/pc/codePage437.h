// Code page 437 as Unicode: what each of the 256 character codes looks like.
#pragma once

#include <cstdint>

extern const uint16_t CP437_UNICODE[256];

// Writes the UTF-8 form of code page 437 character `code` to out (up to 3
// bytes) and returns the number of bytes written.
int cp437ToUtf8(uint8_t code, char* out);
