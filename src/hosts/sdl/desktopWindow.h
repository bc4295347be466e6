// The window "KORVELAN": shows the machine's frame at 4:3, sharp at any size,
// letterboxed, with desktop fullscreen on demand and screenshots.
#pragma once

#include <SDL.h>

#include "hosts/shared/pictureLayout.h"
#include "pc/host.h"

namespace desktop {

// Opens the window at its default size. On failure returns false with SDL's
// reason in SDL_GetError().
bool openWindow();
// Shows `frame`, which must outlive the window: it is drawn again when the
// window changes. Only what changed since the last frame is drawn, unless the
// window needs the `whole` picture again (uncovered, resized).
void showFrame(const pc::Frame& frame, bool whole);
// Where the picture lies, in window coordinates (the mouse's units).
hosts::Rect windowPicture();
// Desktop fullscreen, or back to the window's former size.
void toggleFullscreen();
// The picture as shown, as a PNG in the current folder; its name on standard
// output, or a line on standard error when it cannot be written.
void saveScreenshot();
void closeWindow();
void resetDesktopWindowState();

// The window's icon: a small board with the four starting stones, `size`
// pixels square, as 0xAARRGGBB.
void drawIcon(Uint32* pixels, int size);

}  // namespace desktop
