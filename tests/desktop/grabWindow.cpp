// grabWindow WINDOW-ID OUT.png: the window's pixels as the X server shows
// them, saved as a PNG (for comparing the real window with reference frames).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/shared/png.h"

// Copies the pixels of one X window into a tightly packed RGB buffer and writes it as a PNG. The
// window's own attributes give the size to fetch, and every failure prints one line and returns a
// nonzero status: 2 for wrong usage, 1 for the rest.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: grabWindow WINDOW-ID OUT.png\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "grabWindow: no display\n");
    return 1;
  }
  // Base 0 takes the id in decimal or, with a leading 0x, in hexadecimal.
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "grabWindow: no window %s\n", argv[1]);
    return 1;
  }
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "grabWindow: cannot read window %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(image->width) * image->height * 3);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * image->width + x) * 3];
      // The shifts fit masks of 0xFF0000, 0xFF00 and 0xFF: a pixel of 0x123456 gives 0x12, 0x34
      // and 0x56.
      out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
    }
  }
  const bool written = hosts::writePngFile(argv[2], image->width, image->height, rgb.data());
  XDestroyImage(image);
  XCloseDisplay(display);
  if (!written) {
    std::fprintf(stderr, "grabWindow: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
