#include "screen/renderer.h"

#include "devices/retrace.h"
#include "pc/machine.h"
#include "rules/board.h"
#include "rules/random.h"
#include "screen/sprites.h"
#include "screen/video.h"

namespace {

// The origin never moves; the rest is set by setCellGeometry before anything is drawn.
constexpr CellGeometry POWER_ON_GEOMETRY = {0, 0, 1, 2, 0, nullptr};

constexpr int BYTES_PER_ROW = 80;
constexpr int CGA_ODD_BANK = 0x2000;

void setGeometry(int16_t width, int16_t height, int16_t bytes, const uint8_t* set) {
  cellGeometry.cellWidthBytes = width;
  cellGeometry.cellHeightRows = height;
  cellGeometry.spriteBytes = bytes;
  cellGeometry.spriteSet = set;
}

}  // namespace

CellGeometry cellGeometry = POWER_ON_GEOMETRY;

void setCellGeometry(Geometry menu) {
  bool large = gameSettings.boardColumns < 10;
  if (menu != BOARD_GEOMETRY) {
    if (displayKind != DISPLAY_CGA) {
      setGeometry(3, 18, 216, EGA_MENU_SPRITES);
    } else {
      setGeometry(3, 10, 30, CGA_MENU_SPRITES);
    }
  } else if (displayKind != DISPLAY_CGA) {
    if (large) {
      setGeometry(6, 38, 912, EGA_LARGE_SPRITES);
    } else {
      setGeometry(3, 18, 216, EGA_SMALL_SPRITES);
    }
  } else if (large) {
    setGeometry(6, 22, 132, CGA_LARGE_SPRITES);
  } else {
    setGeometry(3, 10, 30, CGA_SMALL_SPRITES);
  }
}

// Every byte replaces the video byte: a sprite repaints its whole cell, a
// plane or a bank at a time.
void blitSprite(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t* data) {
  if (displayKind != DISPLAY_CGA) {
    for (int plane = 0; plane < 4; ++plane) {
      // Index 02h (Map Mask) to 3C4h, the one-plane mask to 3C5h.
      pc::outPortWord(0x3C4, static_cast<uint16_t>(((1 << plane) << 8) | 0x02));
      pc::pokeRows(videoBase, static_cast<uint16_t>(y * BYTES_PER_ROW + x), BYTES_PER_ROW, data,
                   width, width, height);
      data += width * height;
    }
    return;
  }
  // Every other pixel row lies in the same bank, one bank row further on.
  for (int r = y; r < y + 2 && r < y + height; ++r) {
    const int rowStart = (r / 2) * BYTES_PER_ROW + (r % 2) * CGA_ODD_BANK;
    pc::pokeRows(videoBase, static_cast<uint16_t>(rowStart + x), BYTES_PER_ROW,
                 data + (r - y) * width, 2 * width, width, (y + height - r + 1) / 2);
  }
}

void drawSprite(int16_t column, int16_t row, int16_t sprite) {
  int x = cellGeometry.boardOriginByte + (column - 1) * cellGeometry.cellWidthBytes;
  int y = cellGeometry.boardOriginRow + (row - 1) * cellGeometry.cellHeightRows;
  blitSprite(static_cast<int16_t>(x), static_cast<int16_t>(y), cellGeometry.cellWidthBytes,
             cellGeometry.cellHeightRows,
             cellGeometry.spriteSet + sprite * cellGeometry.spriteBytes);
}

void drawCell(int16_t column, int16_t row, int16_t sprite) {
  if (sprite == SPRITE_FROM_CELL) {
    int16_t code = cells[gridIndex(column, row)];
    sprite = code == BLOCKED ? SPRITE_BLOCKED : code;
  }
  drawSprite(column, row, sprite);
}

void redrawBoard() {
  for (int16_t column = 1; column <= gameSettings.boardColumns; ++column) {
    for (int16_t row = 1; row <= gameSettings.boardRows; ++row) {
      drawCell(column, row, SPRITE_FROM_CELL);
    }
  }
}

void redrawBlock(int16_t column, int16_t row) {
  waitRetrace();
  for (int16_t c = static_cast<int16_t>(column - 1); c <= column + 1; ++c) {
    for (int16_t r = static_cast<int16_t>(row - 1); r <= row + 1; ++r) {
      if (c >= 1 && c <= gameSettings.boardColumns && r >= 1 && r <= gameSettings.boardRows) {
        drawCell(c, r, SPRITE_FROM_CELL);
      }
    }
  }
}

// The margins left of and above the board (x 0-7, y 0-1) truncate towards zero
// and so count as column 1 and row 1.
int16_t mouseToSquare(int16_t x, int16_t y) {
  // The differences wrap at 16 bits as the program's arithmetic does; the
  // divisors are positive, so the divisions themselves cannot overflow.
  auto dx = static_cast<int16_t>(x - 8 * cellGeometry.boardOriginByte);
  auto dy = static_cast<int16_t>(y - cellGeometry.boardOriginRow);
  int column = dx / (8 * cellGeometry.cellWidthBytes) + 1;
  int row = dy / cellGeometry.cellHeightRows + 1;
  if (column < 1 || column > gameSettings.boardColumns || row < 1 || row > gameSettings.boardRows) {
    return 0;
  }
  return static_cast<int16_t>(gridIndex(column, row));
}

// The edge loops pass over the corner cells too; the corner tiles drawn last
// are the ones that stay.
void drawMenuFrame() {
  for (int16_t column = 1; column <= MENU_COLUMNS; ++column) {
    drawSprite(column, 1, static_cast<int16_t>(nextRandom() % 3));
    drawSprite(column, MENU_ROWS, static_cast<int16_t>(nextRandom() % 3));
  }
  for (int16_t row = 1; row <= MENU_ROWS; ++row) {
    drawSprite(1, row, static_cast<int16_t>(nextRandom() % 3));
    drawSprite(MENU_COLUMNS, row, static_cast<int16_t>(nextRandom() % 3));
  }
  drawSprite(1, 1, MENU_CORNER);
  drawSprite(1, MENU_ROWS, MENU_CORNER);
  drawSprite(MENU_COLUMNS, 1, MENU_CORNER);
  drawSprite(MENU_COLUMNS, MENU_ROWS, MENU_CORNER);
}

void resetRendererState() {
  cellGeometry = POWER_ON_GEOMETRY;
}
