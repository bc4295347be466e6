// The BIOS timer tick: the count the BIOS keeps and the waits counted in it.
#pragma once

#include <cstdint>

int32_t tickCount();
// Ticks from `start` to `now`, counted across midnight, when the count
// starts again from 0.
int32_t ticksSince(int32_t start, int32_t now);
void delayTicks(int16_t n);
