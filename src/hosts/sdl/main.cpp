// korvelan: the game in a window on the desktop, with sound, keyboard and mouse.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Video drivers that put a picture on a screen; SDL would otherwise fall back
// on ones that show nothing, and a game nobody can see is not a fallback.
bool showsPicture(const char* driver) {
  return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0 ||
         std::strcmp(driver, "KMSDRM") == 0;
}

// The drivers are tried in SDL's order, each only where its display is named,
// so that a missing one stays quiet.
bool startVideo() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (showsPicture(SDL_GetCurrentVideoDriver())) return true;
    SDL_SetError("video driver %s shows nothing", SDL_GetCurrentVideoDriver());
    return false;
  }
  SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!showsPicture(driver)) continue;
    if (std::strcmp(driver, "x11") == 0 && std::getenv("DISPLAY") == nullptr) continue;
    if (std::strcmp(driver, "wayland") == 0 && std::getenv("WAYLAND_DISPLAY") == nullptr) continue;
    if (std::strcmp(driver, "KMSDRM") == 0 && access("/dev/dri", F_OK) != 0) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !startVideo()) {
    std::fprintf(stderr, "korvelan: no display to open a window on (%s)\n", SDL_GetError());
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
