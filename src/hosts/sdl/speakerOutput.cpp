/*
 * Plays the speaker through an SDL audio device whose callback, fill, pulls samples from the
 * synthesiser on SDL's audio thread. The device is opened first, which settles the rate and the
 * delay, and started afterwards; events are then queued under the device lock. A device of 0 means
 * no sound.
 */
#include "hosts/sdl/speakerOutput.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/shared/realClock.h"
#include "hosts/shared/speakerClock.h"
#include "hosts/shared/speakerSynth.h"

namespace desktop {

namespace {

int64_t soundDelay = hosts::SOUND_DELAY_BEYOND_BLOCK;
int sampleRate = 48000;
SDL_AudioDeviceID device = 0;
bool muted = false;

void fill(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<float*>(stream);
  const int count = length / static_cast<int>(sizeof(float));
  hosts::followSoundClock(hosts::realClock(), soundDelay);
  hosts::renderSpeaker(out, count);
  // The synthesiser renders even when muted and only its output is blanked, so it keeps up with
  // the clock.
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
  // The reason openSpeakerOutput prints if every driver is skipped before SDL sets an error of its
  // own.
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
    // Audio is shut down again so that the next driver in the loop gets a fresh start.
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
  // The device may grant another rate or block size, so the block's length is taken from what was
  // obtained: 512 samples at 48000 Hz add about 10.7 ms.
  soundDelay =
      hosts::SOUND_DELAY_BEYOND_BLOCK + int64_t{obtained.samples} * pc::CLOCK_HZ / obtained.freq;
  sampleRate = obtained.freq;
}

void startSpeakerOutput(int volume) {
  if (device == 0) return;
  const float amplitude = hosts::DEFAULT_VOLUME * static_cast<float>(volume) / 50.0f;
  // The synthesiser starts as far in the past as fill will follow the clock, and before the device
  // is unpaused, so the callback finds it ready.
  hosts::startSpeakerSynth(sampleRate, hosts::realClock() - soundDelay, amplitude);
  SDL_PauseAudioDevice(device, 0);
}

void sendSpeakerEvent(const pc::SpeakerEvent& event) {
  if (device == 0) return;
  // Holding the lock keeps fill from running while the queue changes.
  SDL_LockAudioDevice(device);
  hosts::queueSpeakerEvent(event);
  SDL_UnlockAudioDevice(device);
}

bool toggleMute() {
  setMuted(!muted);
  return muted;
}

void setMuted(bool off) {
  if (device != 0) SDL_LockAudioDevice(device);
  muted = off;
  if (device != 0) SDL_UnlockAudioDevice(device);
}

bool soundMuted() {
  return muted;
}

void closeSpeakerOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  // Zero turns later events and a second close into no-ops.
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace desktop
