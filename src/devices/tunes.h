// The program's sounds: a beep lasting until the next retrace, the chime and
// the fanfare.
#pragma once

#include <cstdint>

void beep(int16_t pitch);
void chime();
void fanfare();
