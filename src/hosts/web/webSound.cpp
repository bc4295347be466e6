#include "hosts/web/webSound.h"

#include <emscripten.h>

#include <vector>

#include "hosts/shared/realClock.h"
#include "hosts/shared/speakerClock.h"
#include "hosts/shared/speakerSynth.h"
#include "hosts/web/page.h"

namespace web {

namespace {

// After this many silent blocks (about a second) the page lets its audio
// rest, so that a page where nothing sounds costs the processor nothing; the
// next speaker change wakes it, well inside the sound's delay.
constexpr int BLOCKS_BEFORE_REST = 48;

bool started = false;
bool firstBlock = true;
bool resting = false;
int silentBlocks = 0;
int64_t soundDelay = hosts::SOUND_DELAY_BEYOND_BLOCK;
std::vector<float> block;

}  // namespace

void sendSpeakerEvent(const pc::SpeakerEvent& event) {
  if (!started) return;
  hosts::queueSpeakerEvent(event);
  if (resting) {
    resting = false;
    // The audio clock stood still while it rested: the line starts afresh.
    firstBlock = true;
    korvelan_wakeSound();
  }
}

}  // namespace web

EMSCRIPTEN_KEEPALIVE void korvelanStartSound(int sampleRate, int blockSamples) {
  using namespace web;
  if (started || sampleRate <= 0 || blockSamples <= 0) return;
  const int64_t blockClocks = int64_t{blockSamples} * pc::CLOCK_HZ / sampleRate;
  // The page asks for a block up to two blocks before it plays, and the
  // block must wait for the machine as on the desktop.
  soundDelay = hosts::SOUND_DELAY_BEYOND_BLOCK + 3 * blockClocks;
  block.assign(static_cast<size_t>(blockSamples), 0.0f);
  hosts::startSpeakerSynth(sampleRate, hosts::realClock() - soundDelay, hosts::DEFAULT_VOLUME);
  started = true;
}

EMSCRIPTEN_KEEPALIVE const float* korvelanFillSound(int count, double playsInMilliseconds) {
  using namespace web;
  if (!started || count <= 0 || static_cast<size_t>(count) > block.size()) return nullptr;
  // The block stands for the moment it plays, which the audio clock knows
  // better than the moment the page happens to be asked for it.
  const auto ahead = static_cast<int64_t>(playsInMilliseconds * pc::CLOCK_HZ / 1000.0);
  const int64_t blockReal = hosts::realClock() + ahead;
  if (firstBlock) {
    // Nothing has played yet: the line goes where the first block belongs.
    hosts::moveSpeakerSynth(blockReal - soundDelay);
    firstBlock = false;
  } else {
    hosts::followSoundClock(blockReal, soundDelay);
  }
  hosts::renderSpeaker(block.data(), count);
  silentBlocks = hosts::speakerSynthBusy() ? 0 : silentBlocks + 1;
  return block.data();
}

EMSCRIPTEN_KEEPALIVE int korvelanSoundMayRest() {
  using namespace web;
  if (!started || resting || silentBlocks < BLOCKS_BEFORE_REST) return 0;
  resting = true;
  silentBlocks = 0;
  return 1;
}
