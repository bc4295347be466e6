#include "hosts/sdl/speakerOutput.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/sdl/realClock.h"
#include "hosts/sdl/speakerSynth.h"

namespace desktop {

namespace {

// How far the sound runs behind the machine. A block of samples is made only
// once every change inside it has happened: so the delay is one block of the
// sound card's, the up to 12 ms the machine may lag the real clock (drawing,
// oversleeping), and room for the sound card's clock to wander before it is
// pulled back. About 30 ms with the usual block of 512 samples.
constexpr int64_t DELAY_BEYOND_BLOCK = 19 * CLOCKS_PER_MILLISECOND;
// The wandering allowed before the time line is pulled back, which is done in
// silence so that no tone changes its length; running further ahead than the
// room left would make changes come too late for their place, so that is
// pulled back at once.
constexpr int64_t RESYNC_DRIFT = 6 * CLOCKS_PER_MILLISECOND;
constexpr int64_t MAX_AHEAD = 7 * CLOCKS_PER_MILLISECOND;

int64_t soundDelay = DELAY_BEYOND_BLOCK;
SDL_AudioDeviceID device = 0;
bool muted = false;

void fill(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<float*>(stream);
  const int count = length / static_cast<int>(sizeof(float));
  const int64_t target = realClock() - soundDelay;
  const int64_t drift = speakerSynthClock() - target;
  if (drift > MAX_AHEAD ||
      (!speakerSynthBusy() && (drift > RESYNC_DRIFT || drift < -RESYNC_DRIFT))) {
    moveSpeakerSynth(target);
  }
  renderSpeaker(out, count);
  if (muted) std::memset(stream, 0, static_cast<size_t>(length));
}

// SDL's sound drivers in its order, leaving out the ones that play nothing
// (unless asked for by name) and those that reach ALSA where the machine has no
// sound card, whose library would fill standard error with its complaints.
bool openDevice(SDL_AudioSpec& obtained) {
  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = fill;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  const bool named = chosen != nullptr && *chosen != 0;
  const int drivers = named ? 1 : SDL_GetNumAudioDrivers();
  SDL_SetError("no sound driver");
  for (int i = 0; i < drivers; ++i) {
    if (!named) {
      const char* driver = SDL_GetAudioDriver(i);
      if (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0) continue;
      const bool onAlsa = std::strcmp(driver, "alsa") == 0 || std::strcmp(driver, "sndio") == 0;
      if (onAlsa && access("/dev/snd", F_OK) != 0) continue;
      SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return false;
}

}  // namespace

void openSpeakerOutput() {
  SDL_AudioSpec obtained;
  if (!openDevice(obtained)) {
    std::fprintf(stderr, "korvelan: no sound (%s); playing on silently\n", SDL_GetError());
    return;
  }
  soundDelay = DELAY_BEYOND_BLOCK + int64_t{obtained.samples} * pc::CLOCK_HZ / obtained.freq;
  startSpeakerSynth(obtained.freq, realClock() - soundDelay, DEFAULT_VOLUME);
  SDL_PauseAudioDevice(device, 0);
}

void sendSpeakerEvent(const pc::SpeakerEvent& event) {
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  queueSpeakerEvent(event);
  SDL_UnlockAudioDevice(device);
}

bool toggleMute() {
  if (device != 0) SDL_LockAudioDevice(device);
  muted = !muted;
  if (device != 0) SDL_UnlockAudioDevice(device);
  return muted;
}

void closeSpeakerOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void resetSpeakerOutputState() {
  closeSpeakerOutput();
  muted = false;
  soundDelay = DELAY_BEYOND_BLOCK;
  resetSpeakerSynthState();
}

}  // namespace desktop
