#include "hosts/web/webSound.h"

#include <emscripten.h>

#include <vector>

#include "hosts/shared/realClock.h"
#include "hosts/shared/speakerClock.h"
#include "hosts/shared/speakerSynth.h"

namespace web {

namespace {

bool started = false;
int64_t blockClocks = 0;
int64_t soundDelay = hosts::SOUND_DELAY_BEYOND_BLOCK;
std::vector<float> block;

}  // namespace

void sendSpeakerEvent(const pc::SpeakerEvent& event) {
  if (started) hosts::queueSpeakerEvent(event);
}

}  // namespace web

EMSCRIPTEN_KEEPALIVE void korvelanStartSound(int sampleRate, int blockSamples) {
  using namespace web;
  if (started || sampleRate <= 0 || blockSamples <= 0) return;
  blockClocks = int64_t{blockSamples} * pc::CLOCK_HZ / sampleRate;
  soundDelay = hosts::SOUND_DELAY_BEYOND_BLOCK + blockClocks;
  block.assign(static_cast<size_t>(blockSamples), 0.0f);
  hosts::startSpeakerSynth(sampleRate, hosts::realClock() - soundDelay, hosts::DEFAULT_VOLUME);
  started = true;
}

EMSCRIPTEN_KEEPALIVE const float* korvelanFillSound(int count) {
  using namespace web;
  if (!started || count <= 0 || static_cast<size_t>(count) > block.size()) return nullptr;
  hosts::followSoundClock(soundDelay);
  hosts::renderSpeaker(block.data(), count);
  return block.data();
}
