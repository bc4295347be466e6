/*
 * Draws boards, single squares and the menu frame on a headless machine and reads its video memory
 * back to compare it byte by byte with sprites and known patterns. The fixture powers the machine
 * on before each test, and useBoard then sets the display kind, board and cell geometry and enters
 * graphics mode. Reading goes through videoMemory, with cgaByte and cgaCell undoing the
 * interleaved CGA rows. Other tests cover the geometry table, the wait for the retrace, the
 * mapping from mouse to square and the use of random numbers. Renderer, video, board and generator
 * state is global and is reset after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/virtualHost.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "rules/board.h"
#include "rules/random.h"
#include "screen/renderer.h"
#include "screen/sprites.h"
#include "screen/video.h"

namespace {

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::powerOn(host, pc::MachineConfig{}); }
  void TearDown() override {
    resetRendererState();
    resetVideoState();
    resetBoardState();
    resetRandom();
  }

  // A fresh empty board of that size in the board geometry of that display.
  static void useBoard(int16_t kind, int16_t size) {
    // The display kind and board size must be set before setCellGeometry, which chooses the cell
    // size from them. Tests that call this in a loop also count on enterGraphicsMode leaving a
    // dark screen, or squares from the previous round would still show.
    displayKind = kind;
    gameSettings.boardColumns = size;
    gameSettings.boardRows = size;
    // The two extra entries are the ring squares at either end of a row.
    rowStride = static_cast<int16_t>(size + 2);
    setUpBoard();
    for (int16_t c = 1; c <= size; ++c) {
      for (int16_t r = 1; r <= size; ++r) cells[gridIndex(c, r)] = EMPTY;
    }
    setCellGeometry(BOARD_GEOMETRY);
    enterGraphicsMode();
  }

  static std::vector<uint8_t> videoMemory() {
    std::vector<uint8_t> bytes(pc::VIDEO_MEMORY_CAPACITY);
    // The buffer starts at the largest size and shrinks to the number of bytes reported, which is
    // 16384 for CGA and the full capacity for EGA.
    bytes.resize(pc::videoMemory(bytes.data(), static_cast<int>(bytes.size())));
    return bytes;
  }

  // The CGA byte at byte column b of pixel row r, through the two banks.
  static uint8_t cgaByte(const std::vector<uint8_t>& bitmap, int b, int r) {
    // Even rows lie in the first bank and odd rows 0x2000 bytes later, 80 bytes to a row. Byte 5
    // of row 3 is therefore at 80 + 0x2000 + 5 = 8277.
    return bitmap[(r / 2) * 80 + (r % 2) * 0x2000 + b];
  }

  // The bytes of a cell of the current geometry, row by row (CGA).
  static std::vector<uint8_t> cgaCell(const std::vector<uint8_t>& bitmap, int column, int row) {
    std::vector<uint8_t> bytes;
    // Columns and rows count from 1. On the 19 x 19 CGA board square 19, 19 starts at byte 1 + 18
    // * 3 = 55 and row 2 + 18 * 10 = 182.
    int x = cellGeometry.boardOriginByte + (column - 1) * cellGeometry.cellWidthBytes;
    int y = cellGeometry.boardOriginRow + (row - 1) * cellGeometry.cellHeightRows;
    for (int r = y; r < y + cellGeometry.cellHeightRows; ++r) {
      for (int b = x; b < x + cellGeometry.cellWidthBytes; ++b)
        bytes.push_back(cgaByte(bitmap, b, r));
    }
    return bytes;
  }

  headless::VirtualHost host;
};

// Boards up to 9 use large cells and bigger ones small cells: ten large EGA rows would need 380 of
// 350 pixel rows, and ten large CGA rows 220 of 200. The sprite size is width * height * planes,
// so 6 * 38 * 4 = 912 for EGA and 6 * 22 = 132 for CGA. A menu value other than 0, even -1,
// selects the menu set whatever the board size.
TEST_F(RendererTest, GeometryFollowsDisplayKindAndBoardSize) {
  struct Case {
    int16_t kind, columns, menu;
    int16_t width, height, bytes;
    const uint8_t* set;
  };
  const Case cases[] = {
      {1, 4, 0, 6, 38, 912, EGA_LARGE_SPRITES},  {1, 9, 0, 6, 38, 912, EGA_LARGE_SPRITES},
      {1, 10, 0, 3, 18, 216, EGA_SMALL_SPRITES}, {1, 19, 0, 3, 18, 216, EGA_SMALL_SPRITES},
      {2, 9, 0, 6, 38, 912, EGA_LARGE_SPRITES},  {2, 10, 0, 3, 18, 216, EGA_SMALL_SPRITES},
      {0, 4, 0, 6, 22, 132, CGA_LARGE_SPRITES},  {0, 9, 0, 6, 22, 132, CGA_LARGE_SPRITES},
      {0, 10, 0, 3, 10, 30, CGA_SMALL_SPRITES},  {0, 19, 0, 3, 10, 30, CGA_SMALL_SPRITES},
      {1, 4, 1, 3, 18, 216, EGA_MENU_SPRITES},   {2, 19, -1, 3, 18, 216, EGA_MENU_SPRITES},
      {0, 4, 1, 3, 10, 30, CGA_MENU_SPRITES},    {0, 19, 1, 3, 10, 30, CGA_MENU_SPRITES},
  };
  for (const Case& c : cases) {
    displayKind = c.kind;
    gameSettings.boardColumns = c.columns;
    setCellGeometry(static_cast<Geometry>(c.menu));
    EXPECT_EQ(cellGeometry.cellWidthBytes, c.width) << c.kind << "/" << c.columns << "/" << c.menu;
    EXPECT_EQ(cellGeometry.cellHeightRows, c.height) << c.kind << "/" << c.columns << "/" << c.menu;
    EXPECT_EQ(cellGeometry.spriteBytes, c.bytes) << c.kind << "/" << c.columns << "/" << c.menu;
    EXPECT_EQ(cellGeometry.spriteSet, c.set) << c.kind << "/" << c.columns << "/" << c.menu;
    EXPECT_EQ(cellGeometry.boardOriginByte, 1);
    EXPECT_EQ(cellGeometry.boardOriginRow, 2);
  }
}

// H8 of the 8 x 8 board: bytes 43-48, pixel rows 268-305, each plane from its
// own block of the sprite, and nothing written anywhere else.
TEST_F(RendererTest, EgaSquareLandsInEveryPlaneAtItsPlace) {
  for (int16_t kind : {1, 2}) {
    useBoard(kind, 8);
    drawCell(8, 8, SPRITE_MARK);
    std::vector<uint8_t> planes = videoMemory();
    ASSERT_EQ(planes.size(), size_t{pc::VIDEO_MEMORY_CAPACITY});
    const uint8_t* sprite = EGA_LARGE_SPRITES + SPRITE_MARK * 912;
    for (int plane = 0; plane < 4; ++plane) {
      for (int offset = 0; offset < pc::EGA_SCREEN_BYTES; ++offset) {
        int r = offset / 80, b = offset % 80;
        bool inside = b >= 43 && b <= 48 && r >= 268 && r <= 305;
        // One plane of a large sprite takes 6 * 38 = 228 bytes, and the four plane blocks follow
        // one another. Comparing every other byte with 0 also catches a write that lands in the
        // wrong plane.
        uint8_t expected = inside ? sprite[plane * 228 + (r - 268) * 6 + (b - 43)] : 0;
        ASSERT_EQ(planes[plane * pc::EGA_SCREEN_BYTES + offset], expected)
            << "kind " << kind << ", plane " << plane << ", row " << r << ", byte " << b;
      }
    }
  }
}

// The bytes a player sees on a small CGA board, row by row, as the game has
// always drawn them.
TEST_F(RendererTest, CgaSmallBoardShowsTheseBytesInBothBanks) {
  // Each array holds ten pixel rows of three bytes, spelled out here instead of taken from the
  // sprite set, so a change to the sprite data shows up as well.
  const uint8_t empty[30] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                             0xAA, 0xAA, 0xAA, 0xB8, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                             0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const uint8_t white[30] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFE, 0x2A, 0xAB,
                             0xFF, 0x8A, 0xAB, 0xFF, 0x8A, 0xAB, 0xFF, 0x8A, 0xAB, 0xFF,
                             0x8A, 0xAA, 0xFE, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const uint8_t black[30] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFE, 0x2A, 0xAB,
                             0x83, 0x8A, 0xAB, 0x01, 0x8A, 0xAB, 0x01, 0x8A, 0xAB, 0x83,
                             0x8A, 0xAA, 0xFE, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const uint8_t blocked[30] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                               0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                               0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const uint8_t mark[30] = {0x7F, 0xFF, 0xFE, 0xBF, 0xFF, 0xFD, 0xDF, 0xFF, 0xFB, 0xE0,
                            0x00, 0x07, 0xE5, 0x55, 0x57, 0xEA, 0xAA, 0xA7, 0xE0, 0x00,
                            0x07, 0xDF, 0xFF, 0xFB, 0xBF, 0xFF, 0xFD, 0x7F, 0xFF, 0xFE};
  useBoard(0, 19);
  // Column and row differ in this square, so a renderer that swapped them would put the stone at
  // 1, 2 and fail. The black stone tests the last square of the board.
  cells[gridIndex(2, 1)] = WHITE;
  cells[gridIndex(19, 19)] = BLACK;
  cells[gridIndex(5, 10)] = BLOCKED;
  cells[gridIndex(6, 10)] = WHITE;
  redrawBoard();
  drawCell(1, 19, SPRITE_MARK);
  std::vector<uint8_t> bitmap = videoMemory();
  ASSERT_EQ(bitmap.size(), 16384u);
  for (int c = 1; c <= 19; ++c) {
    for (int r = 1; r <= 19; ++r) {
      int16_t code = cells[gridIndex(c, r)];
      const uint8_t* expected = code == WHITE     ? white
                                : code == BLACK   ? black
                                : code == BLOCKED ? blocked
                                                  : empty;
      // The mark was drawn without touching the cell, which is still EMPTY, so the expected
      // picture has to be replaced by hand.
      if (c == 1 && r == 19) expected = mark;
      EXPECT_EQ(cgaCell(bitmap, c, r), std::vector<uint8_t>(expected, expected + 30))
          << "square " << c << "," << r;
    }
  }
  // Bytes 1-57, rows 2-191: the panel side and the rows below stay dark.
  for (int r = 0; r < 200; ++r) {
    for (int b = 0; b < 80; ++b) {
      if (b >= 1 && b <= 57 && r >= 2 && r <= 191) continue;
      ASSERT_EQ(cgaByte(bitmap, b, r), 0) << "row " << r << ", byte " << b;
    }
  }
}

// Drawing a named sprite leaves the cell's own code alone, so SPRITE_FROM_CELL can bring the black
// stone back. The check for a difference in between makes sure that the earlier calls really
// changed the screen.
TEST_F(RendererTest, AnExplicitSpriteIsUndoneFromTheCell) {
  useBoard(0, 10);
  cells[gridIndex(4, 4)] = BLACK;
  redrawBoard();
  std::vector<uint8_t> board = videoMemory();
  drawCell(4, 4, SPRITE_MARK);
  drawCell(4, 4, SPRITE_WHITE);
  EXPECT_NE(videoMemory(), board);
  drawCell(4, 4, SPRITE_FROM_CELL);
  EXPECT_EQ(videoMemory(), board);
}

// The block is the square and its neighbours, cut off at the board's edge: 2 * 2 = 4 squares in a
// corner, 2 * 3 = 6 along an edge and 9 inside.
TEST_F(RendererTest, RedrawBlockDrawsTheSquaresOfItsBlockOnTheBoard) {
  struct Case {
    int16_t column, row;
    int drawn;
  };
  const Case cases[] = {{1, 1, 4}, {10, 1, 4}, {1, 10, 4}, {10, 10, 4}, {5, 1, 6},
                        {1, 5, 6}, {10, 5, 6}, {5, 10, 6}, {5, 5, 9},   {2, 2, 9}};
  for (const Case& c : cases) {
    useBoard(0, 10);
    redrawBlock(c.column, c.row);
    std::vector<uint8_t> bitmap = videoMemory();
    int drawn = 0;
    for (int16_t col = 1; col <= 10; ++col) {
      for (int16_t row = 1; row <= 10; ++row) {
        bool near =
            col >= c.column - 1 && col <= c.column + 1 && row >= c.row - 1 && row <= c.row + 1;
        bool shown = cgaCell(bitmap, col, row)[0] != 0;  // every board ground is lit
        EXPECT_EQ(shown, near) << "block at " << c.column << "," << c.row << ": square " << col
                               << "," << row;
        drawn += shown;
      }
    }
    EXPECT_EQ(drawn, c.drawn) << c.column << "," << c.row;
  }
}

TEST_F(RendererTest, RedrawBlockWaitsForTheRetraceFirst) {
  useBoard(1, 8);
  // These are the clock readings at which frames 1000 and 1001 begin. Multiplying before dividing
  // keeps the remainder from being lost a thousand times over.
  const int64_t frame = 1000 * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
  const int64_t nextFrame = 1001 * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
  pc::setNow(frame + 5000);
  // This starts as true so that the test also fails if the callback below never runs.
  bool drawnEarly = true;
  host.at(nextFrame - 10, [&] {
    // The callback looks at the screen just before the next frame begins, while redrawBlock should
    // still be waiting. Comparing with a zero vector of full capacity works because an EGA display
    // reports that many bytes; a shorter result would count as different even when dark.
    drawnEarly = videoMemory() != std::vector<uint8_t>(pc::VIDEO_MEMORY_CAPACITY, 0);
  });
  redrawBlock(4, 4);
  EXPECT_FALSE(drawnEarly);
  EXPECT_GE(pc::now(), nextFrame);
  EXPECT_NE(videoMemory(), std::vector<uint8_t>(pc::VIDEO_MEMORY_CAPACITY, 0));
}

// The board starts 8 pixels in and 2 down. On the 8 x 8 EGA board a cell is 48 x 38, so x = 55
// gives 47 / 48 = 0, the first column, and x = 56 gives 48 / 48 = 1, the second; x = 392 gives 8,
// which is past the board. The margin to the left and above counts as the first column or row.
TEST_F(RendererTest, MouseToSquare) {
  struct Case {
    int16_t kind, size, x, y;
    int16_t column, row;  // 0, 0: over no square
  };
  const Case cases[] = {
      {1, 8, 0, 0, 1, 1},      {1, 8, 55, 39, 1, 1},    {1, 8, 56, 40, 2, 2},
      {1, 8, 391, 305, 8, 8},  {1, 8, 392, 100, 0, 0},  {1, 8, 100, 306, 0, 0},
      {1, 8, 639, 349, 0, 0},  {2, 8, 391, 305, 8, 8},  {0, 19, 463, 191, 19, 19},
      {0, 19, 464, 100, 0, 0}, {0, 19, 100, 192, 0, 0}, {0, 19, 7, 1, 1, 1},
      {0, 19, 31, 11, 1, 1},   {0, 19, 32, 12, 2, 2},
  };
  for (const Case& c : cases) {
    useBoard(c.kind, c.size);
    // An index of 0 stands for no square, which cannot be confused with a square on the board
    // because the ring comes before those.
    int16_t expected = c.column == 0 ? 0 : static_cast<int16_t>(gridIndex(c.column, c.row));
    EXPECT_EQ(mouseToSquare(c.x, c.y), expected)
        << "kind " << c.kind << ", size " << c.size << ", at " << c.x << "," << c.y;
  }
}

// Replays the shared generator to know which edge tile each cell must hold.
TEST_F(RendererTest, MenuFrameTakesNinetyRandomValuesInItsOrder) {
  displayKind = 0;
  enterGraphicsMode();
  setCellGeometry(MENU_GEOMETRY);
  // One draw moves the generator on, so the replay starts from a seed other than the reset one.
  nextRandom();
  uint32_t seed = randomSeed;
  uint32_t draws = randomDraws;
  drawMenuFrame();
  EXPECT_EQ(randomDraws - draws, 90u);

  // Putting the seed back lets the test draw the same 90 values again. The loops must draw in the
  // same order as drawMenuFrame: top and bottom for each column, then left and right for each row.
  randomSeed = seed;
  int expected[MENU_COLUMNS + 1][MENU_ROWS + 1] = {};
  for (int column = 1; column <= MENU_COLUMNS; ++column) {
    expected[column][1] = nextRandom() % 3;
    expected[column][MENU_ROWS] = nextRandom() % 3;
  }
  for (int row = 1; row <= MENU_ROWS; ++row) {
    // The row loop covers the corners too, so each corner uses up two draws although its tile is
    // fixed. Skipping them would change the count and shift the later tiles.
    expected[1][row] = nextRandom() % 3;
    expected[MENU_COLUMNS][row] = nextRandom() % 3;
  }
  // The conversion to int gives both list elements the same type, which a loop over a braced list
  // requires.
  for (int column : {1, int{MENU_COLUMNS}}) {
    for (int row : {1, int{MENU_ROWS}}) expected[column][row] = MENU_CORNER;
  }
  std::vector<uint8_t> bitmap = videoMemory();
  for (int column = 1; column <= MENU_COLUMNS; ++column) {
    for (int row = 1; row <= MENU_ROWS; ++row) {
      std::vector<uint8_t> cell = cgaCell(bitmap, column, row);
      bool edge = column == 1 || column == MENU_COLUMNS || row == 1 || row == MENU_ROWS;
      if (!edge) {
        // The frame must leave the squares inside it dark.
        EXPECT_EQ(cell, std::vector<uint8_t>(30, 0)) << column << "," << row;
        continue;
      }
      const uint8_t* tile = CGA_MENU_SPRITES + expected[column][row] * 30;
      EXPECT_EQ(cell, std::vector<uint8_t>(tile, tile + 30)) << column << "," << row;
    }
  }
}

}  // namespace
