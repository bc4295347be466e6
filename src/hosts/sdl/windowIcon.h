// The program's icon: a small board with the four starting stones, drawn at
// any size for the window and for the desktop's icon folders.
#pragma once

#include <cstdint>

namespace desktop {

// The largest size the window offers the desktop.
constexpr int LARGEST_ICON = 256;

// The icon `size` pixels square, as 0xAARRGGBB rows.
void drawIcon(uint32_t* pixels, int size);

}  // namespace desktop
