// An X display without direct rendering (a virtual server such as Xvfb) has
// OpenGL only as an emulation in software: no need to start one to find out.
#include "hosts/sdl/displayCheck.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace desktop {

bool withoutDirectRendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  int opcode = 0;
  int event = 0;
  int error = 0;
  Display* display = info.info.x11.display;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) == False &&
         XQueryExtension(display, "DRI2", &opcode, &event, &error) == False;
}

}  // namespace desktop
