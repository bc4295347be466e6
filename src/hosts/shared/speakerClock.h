// The sound's time line held a fixed delay behind the machine's time on the
// real clock while the sound device plays it by a clock of its own: before
// each block the device asks for, the line is put in place in silence, and
// during a tone its pace follows the device by changes no ear hears.
#pragma once

#include <cstdint>

#include "hosts/shared/realClock.h"

namespace hosts {

// How far the sound runs behind the machine beyond one block of the device's.
// A block of samples is made only once every change inside it has happened:
// so the delay is one block, the up to 10 ms the machine may fall behind the
// real clock before it catches up, and room for the device's clock to run
// ahead during a tone (a device 7% fast gains 14 ms over the fanfare).
constexpr int64_t SOUND_DELAY_BEYOND_BLOCK = 28 * CLOCKS_PER_MILLISECOND;

// Moves the synthesiser's line toward `blockReal` - `delay` before a block is
// rendered; `blockReal` is the real clock the block stands for (the moment the
// device asks for it, or the moment it will play).
void followSoundClock(int64_t blockReal, int64_t delay);

}  // namespace hosts
