// korvelan: the game in a window on the desktop, with sound, keyboard and mouse.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "flow/programFlow.h"
#include "hosts/sdl/desktopHost.h"
#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/realClock.h"
#include "hosts/sdl/speakerOutput.h"
#include "pc/host.h"

namespace {

// The PC's clock starts from the time of day, as the BIOS read it at boot.
int64_t timeOfDayClocks() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return seconds * pc::CLOCK_HZ;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "korvelan: no display to open a window on (%s)\n", SDL_GetError());
    return 1;
  }
  // These drivers show nothing; a game nobody can see is not a fallback.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr &&
      (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    std::fprintf(stderr, "korvelan: no display to open a window on (video driver %s)\n", driver);
    SDL_Quit();
    return 1;
  }
  if (!desktop::openWindow()) {
    std::fprintf(stderr, "korvelan: cannot open a window (%s)\n", SDL_GetError());
    desktop::closeWindow();
    SDL_Quit();
    return 1;
  }
  // The sound's time line hangs on the real clock, so the clock starts first;
  // the machine, switched on a moment later, catches up at its first request.
  desktop::startRealClock(0);
  desktop::openSpeakerOutput();
  SDL_StartTextInput();

  desktop::DesktopHost host;
  pc::MachineConfig config;
  config.timeOfDayClocks = timeOfDayClocks();
  pc::powerOn(host, config);
  host.start();
  try {
    runProgram();
  } catch (const pc::PowerOff&) {
    // The window was closed or the process asked to stop: the machine is off.
  }

  desktop::closeSpeakerOutput();
  desktop::closeWindow();
  SDL_Quit();
  return 0;
}
