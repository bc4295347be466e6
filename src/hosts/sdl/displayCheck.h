// What the window's display offers, asked of the system behind SDL.
#pragma once

#include <SDL.h>

namespace desktop {

// True when the display renders nothing directly, so that OpenGL would be an
// emulation in software (an X server without DRI, such as Xvfb).
bool withoutDirectRendering(SDL_Window* window);

}  // namespace desktop
