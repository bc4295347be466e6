#include "flow/gameLoop.h"

#include "computer/computerTurn.h"
#include "devices/input.h"
#include "devices/keyCodes.h"
#include "devices/retrace.h"
#include "devices/tick.h"
#include "devices/tunes.h"
#include "flow/helpPages.h"
#include "flow/statusPanel.h"
#include "rules/board.h"
#include "rules/boardCheck.h"
#include "rules/moveRule.h"
#include "screen/renderer.h"
#include "screen/video.h"

int16_t commandCode = 0;
int16_t commandIndex = 0;
int32_t blinkPhase = 0;

namespace {

// A click stands in the command index where no key of the table could.
constexpr int16_t CLICK_INDEX = 100;

int16_t otherSide(int16_t side) {
  return static_cast<int16_t>(3 - side);
}

void startGame() {
  setUpBoard();
  cursorColumn = startCursor;
  cursorRow = startCursor;
  sideToMove = WHITE;
  boardChanged();
  enterGraphicsMode();
  redrawBoard();
  gameSettings.twoPlayerMode = 0;
  selectTextColour(14);
}

// The mark shows for four ticks and hides for four. The retrace wait comes
// whether or not there is a cursor to blink.
void blinkCursor() {
  if ((tickCount() & 4) == blinkPhase) return;
  blinkPhase = tickCount() & 4;
  waitRetrace();
  if (gameSettings.cursorEnabled != 1) return;
  mouseHide();
  drawCell(cursorColumn, cursorRow, (tickCount() & 4) != 0 ? SPRITE_FROM_CELL : SPRITE_MARK);
  mouseShow();
}

// A left click alone over a square moves the cursor there and stands for CR;
// it wins over a key read in the same round.
void readMouseClick() {
  mouseRead();
  if (mouseButtons != 1) return;
  const int16_t index = mouseToSquare(mouseX, mouseY);
  if (index == 0) return;
  mouseHide();
  drawCell(cursorColumn, cursorRow, SPRITE_FROM_CELL);
  mouseShow();
  cursorColumn = static_cast<int16_t>(index % rowStride);
  cursorRow = static_cast<int16_t>(index / rowStride);
  commandIndex = CLICK_INDEX;
  commandCode = KEY_CR;
}

// Polls until a key of the command table or a click arrives, or just once
// while the demonstration runs. Returns false when ESC or Ctrl-C ends the
// game; the pointer is then left shown.
bool pollForCommand() {
  GameSettings& s = gameSettings;
  do {
    commandCode = static_cast<int16_t>(pollKey());
    if (commandCode == KEY_ESC || commandCode == KEY_CTRL_C) return false;
    // The key that ends the demonstration is then carried out as usual.
    if (s.demoMode != 0 && commandCode != NO_KEY) s.demoMode = 0;
    blinkCursor();
    // A key that switches the cursor on is used up by it.
    if (s.cursorEnabled == 0 &&
        indexOfChar(cursorEnableKeys, static_cast<uint16_t>(commandCode)) >= 0) {
      commandCode = NO_KEY;
      s.cursorEnabled = 1;
      chime();
    }
    commandIndex = indexOfChar(commandKeys, static_cast<uint16_t>(commandCode));
    if (s.mouseEnabled != 0) readMouseClick();
  } while (commandIndex < 0 && s.demoMode == 0);
  return true;
}

// A step off the board is refused whole: a diagonal at an edge does not slide.
void stepCursor(int16_t direction) {
  const int16_t column = static_cast<int16_t>(cursorColumn + columnSteps[direction]);
  const int16_t row = static_cast<int16_t>(cursorRow + rowSteps[direction]);
  if (column < 1 || column > gameSettings.boardColumns || row < 1 || row > gameSettings.boardRows)
    return;
  cursorColumn = column;
  cursorRow = row;
}

// An illegal placement changes nothing and says nothing.
void placeStone() {
  if (tryMove(cursorColumn, cursorRow, sideToMove, COMMIT) == 0) return;
  boardChanged();
  redrawBlock(cursorColumn, cursorRow);
  sideToMove = otherSide(sideToMove);
  drawStatusPanel();
  if (gameSettings.twoPlayerMode == 0) {
    computerTurn();
    sideToMove = otherSide(sideToMove);
  }
}

// Each test sees commandCode as the tests before it left it, so one pass can
// carry out more than one command (a demonstration turns every pass into "g").
void runCommands() {
  GameSettings& s = gameSettings;
  if (commandCode == KEY_CR) placeStone();
  if (commandCode == 'i' || commandCode == KEY_F4) s.iqLevel = static_cast<int16_t>(3 - s.iqLevel);
  if (commandCode == 'a' || commandCode == KEY_F3) s.demoMode = 1;
  if (s.demoMode != 0) commandCode = 'g';
  if (commandCode == 'g' || commandCode == KEY_F2) {
    computerTurn();
    sideToMove = otherSide(sideToMove);
  }
  if (commandCode == KEY_F1 && showLegalMoves() == 0) {
    showResult();
    fanfare();
  }
  if (commandCode == KEY_F5) s.twoPlayerMode = static_cast<int16_t>(1 - s.twoPlayerMode);
  if (commandCode == KEY_F9) s.cursorEnabled = static_cast<int16_t>(1 - s.cursorEnabled);
  if (commandCode == KEY_F10) {
    showHelpPages();
    enterGraphicsMode();
    redrawBoard();
  }
}

}  // namespace

void playGame() {
  GameSettings& s = gameSettings;
  startGame();
  for (;;) {
    commandCode = NO_KEY;
    if (s.demoMode == 0 && s.cursorEnabled == 1) {
      waitRetrace();
      drawCell(cursorColumn, cursorRow, SPRITE_MARK);
    }
    drawStatusPanel();
    if (countLegalMoves() == 0) showResult();
    mouseShow();
    if (!pollForCommand()) return;
    mouseHide();
    // The sixteen direction keys fold onto the eight directions.
    if (commandIndex > 7) commandIndex = static_cast<int16_t>(commandIndex - 8);
    drawCell(cursorColumn, cursorRow, SPRITE_FROM_CELL);
    if (commandIndex < 8 && s.demoMode == 0) {
      stepCursor(commandIndex);
      continue;
    }
    runCommands();
  }
}

// Marks every legal square as the count finds it, then holds the marks until
// SPACE; nothing else, ESC and Ctrl-C included, ends the display.
int16_t showLegalMoves() {
  int16_t count = 0;
  for (int16_t row = 1; row <= gameSettings.boardRows; ++row) {
    for (int16_t column = 1; column <= gameSettings.boardColumns; ++column) {
      if (cells[gridIndex(column, row)] != EMPTY || tryMove(column, row, sideToMove, PROBE) == 0)
        continue;
      ++count;
      drawCell(column, row, SPRITE_MARK);
    }
  }
  if (count != 0) {
    fanfare();
    selectTextColour(12);
    panelClearPrint("Try THESE! Hit SPACE.", PANEL_REPORT_ROW);
    while (pollKey() != KEY_SPACE) {
    }
    panelClearPrint(" ", PANEL_REPORT_ROW);
    redrawBoard();
  }
  return count;
}

void resetGameLoopState() {
  commandCode = 0;
  commandIndex = 0;
  blinkPhase = 0;
}
