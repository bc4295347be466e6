#include "hosts/sdl/windowIcon.h"

namespace desktop {

void drawIcon(uint32_t* pixels, int size) {
  constexpr uint32_t BOARD = 0xFF1E7A3C;
  constexpr uint32_t LINE = 0xFF0B3D1C;
  constexpr uint32_t WHITE = 0xFFF4F4EC;
  constexpr uint32_t BLACK = 0xFF101010;
  const int cell = size >= 4 ? size / 4 : 1;
  // The grid's lines thicken with the icon, so that a large one is no fainter.
  const int line = size >= 64 ? size / 64 : 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int column = x / cell;
      const int row = y / cell;
      const bool onLine =
          x % cell < line || y % cell < line || x >= size - line || y >= size - line;
      uint32_t colour = onLine ? LINE : BOARD;
      // Stones on the two middle squares of each row of the centre, crossing
      // diagonals as at the start of a game.
      if (column >= 1 && column <= 2 && row >= 1 && row <= 2) {
        const double cx = (column + 0.5) * cell;
        const double cy = (row + 0.5) * cell;
        const double dx = x + 0.5 - cx;
        const double dy = y + 0.5 - cy;
        const double radius = cell * 0.38;
        if (dx * dx + dy * dy <= radius * radius) colour = (column == row) ? WHITE : BLACK;
      }
      pixels[y * size + x] = colour;
    }
  }
}

}  // namespace desktop
