// The window "KORVELAN": shows the machine's frame at 4:3, sharp at any size
// or in whole pixels, letterboxed, with desktop fullscreen on demand, short
// notices in its title and screenshots.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/pictureLayout.h"
#include "pc/host.h"

namespace desktop {

struct WindowSetup {
  int width = 0;  // the window's size out of fullscreen; 0: one that suits the desktop
  int height = 0;
  bool fullscreen = false;
  bool integerScale = false;  // whole pixels only (integerPictureRect)
};

// Cuts a window size to the desktop's usable area (without its panels and
// docks); true when it had to be cut.
bool fitToDesktop(int& width, int& height);
// Opens the window as set up. On failure returns false with SDL's reason in
// SDL_GetError().
bool openWindow(const WindowSetup& setup);
// The setup as the window has it now, to be remembered.
WindowSetup windowSetup();
// Shows `frame`, which must outlive the window: it is drawn again when the
// window changes. Only what changed since the last frame is drawn, unless the
// window needs the `whole` picture again (uncovered, resized).
void showFrame(const pc::Frame& frame, bool whole);
// Where the picture lies, in window coordinates (the mouse's units).
hosts::Rect windowPicture();
// Desktop fullscreen, or back to the window's former size; false with SDL's
// reason in SDL_GetError() when the desktop gives no fullscreen.
bool toggleFullscreen();
// What the title says after the program's name for as long as it holds (an
// online session's seat, turn and connection); empty for none.
void setTitleStatus(const std::string& status);
// The title with `notice` after it, for a few seconds.
void showNotice(const std::string& notice);
// Puts the plain title back once a notice's time is up; returns the
// milliseconds until then, or -1 when no notice is shown.
int keepNotice();
// `frame` as a PNG file image: the 4:3 picture at twice the frame's width,
// sharp, as the window would show it at that size.
std::vector<uint8_t> screenshotPng(const pc::Frame& frame);
void closeWindow();

}  // namespace desktop
