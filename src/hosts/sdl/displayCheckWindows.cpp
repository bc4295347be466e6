// Windows has no X: its displays render through the graphics driver, and a
// software renderer there is what SDL's own choice of renderer finds.
#include "hosts/sdl/displayCheck.h"

namespace desktop {

bool withoutDirectRendering(SDL_Window*) {
  return false;
}

}  // namespace desktop
