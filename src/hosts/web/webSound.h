// The speaker through Web Audio: the machine's speaker changes go to the
// synthesiser, whose samples the page's audio callback takes a block at a
// time, a fixed short delay behind the machine's time. Until the page's sound
// starts (browsers let it start only on a key or a click) the changes are
// dropped.
#pragma once

#include "pc/host.h"

namespace web {

void sendSpeakerEvent(const pc::SpeakerEvent& event);

}  // namespace web

extern "C" {
// The page's sound has started at `sampleRate`, asking for blocks of `blockSamples`.
void korvelanStartSound(int sampleRate, int blockSamples);
// The next `count` samples (at most the block size), for the page to play
// `playsInMilliseconds` from now.
const float* korvelanFillSound(int count, double playsInMilliseconds);
// 1 when nothing has sounded for a while: the page may let its audio rest
// until korvelan_wakeSound asks for it again.
int korvelanSoundMayRest();
}
