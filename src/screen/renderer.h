// The board renderer: cell geometry, sprite blits, squares, blocks, the whole
// board, the menu frame, and the square under the mouse.
#pragma once

#include <cstdint>

constexpr int16_t SPRITE_EMPTY = 0;
constexpr int16_t SPRITE_WHITE = 1;
constexpr int16_t SPRITE_BLACK = 2;
constexpr int16_t SPRITE_BLOCKED = 3;
constexpr int16_t SPRITE_MARK = 4;
constexpr int16_t SPRITE_FROM_CELL = -1;
constexpr int16_t MENU_CORNER = 3;
// The title menu's grid of cells, frame included.
constexpr int16_t MENU_COLUMNS = 26;
constexpr int16_t MENU_ROWS = 19;

struct CellGeometry {
  int16_t cellWidthBytes;
  int16_t cellHeightRows;
  int16_t boardOriginByte;
  int16_t boardOriginRow;
  int16_t spriteBytes;
  const uint8_t* spriteSet;
};
extern CellGeometry cellGeometry;

// The two cell geometries: the board's, from the display and the board size,
// and the frame's of the title menu and help pages.
enum Geometry : int16_t { BOARD_GEOMETRY = 0, MENU_GEOMETRY = 1 };

void setCellGeometry(Geometry menu);
void blitSprite(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t* data);
void drawSprite(int16_t column, int16_t row, int16_t sprite);
void drawCell(int16_t column, int16_t row, int16_t sprite);
void redrawBoard();
void redrawBlock(int16_t column, int16_t row);
int16_t mouseToSquare(int16_t x, int16_t y);
void drawMenuFrame();
// Everything of this module back to its power-on state.
void resetRendererState();
