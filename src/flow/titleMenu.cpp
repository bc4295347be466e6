/*
 * Puts up the menu screen, then loops without waiting for a key: each pass may animate the frame,
 * polls the keyboard once and acts on what it got. Keys change gameSettings in place, and
 * printSettingsLine shows the result and brings rowStride into line with the size. The menu ends
 * on Space, Esc or Ctrl+C, and lastKey keeps which one it was. Drawing is done in menu cells, so
 * MENU_GEOMETRY must be in force until the closing wipe is done.
 */
#include "flow/titleMenu.h"

#include "devices/input.h"
#include "devices/keyCodes.h"
#include "devices/retrace.h"
#include "devices/tick.h"
#include "devices/tunes.h"
#include "flow/helpPages.h"
#include "flow/ourTexts.h"
#include "rules/board.h"
#include "rules/random.h"
#include "screen/renderer.h"
#include "screen/video.h"

namespace {

// Neither 0 nor 2, so the first pass of the loop always twinkles.
constexpr int32_t NO_PHASE = -1;

const char TITLE_TEXT[] = "+   K O R V E L A N   +\n\n";

// Rows 8 to 17, printed in the introduction's colour straight after its line.
const char INSTRUCTIONS_TEXT[] =
    "\n"
    "      Hit the F10 key NOW for a summary of the rules of play. You can try\n"
    "      the F1 key now to select various patterns on board, or use the\n"
    "      +/- keys to change the board size, or F2/F3/F4 for different RULES:\n"
    "      RULE 1 is opponent-flip threshold, RULE 2 is empty-flip threshold,\n"
    "      RULE 3 is your self-flip threshold.\n"
    "        When playing, select move with cursor keys, (F1=SHOW) and hit\n"
    "      RETURN to place your stone. You can also use your MOUSE - hit left\n"
    "      button to make move.\n"
    "\n"
    "\n";

const char PLAY_PROMPT[] = "                        Hit SPACE to play, ESC to Exit.";

// The remainder gives the range, so n must not be 0; randomBelow(3) picks among 0, 1 and 2.
int16_t randomBelow(int16_t n) {
  return static_cast<int16_t>(nextRandom() % n);
}

// Each text starts where the one before left the cursor.
void buildMenuScreen() {
  enterGraphicsMode();
  setCellGeometry(MENU_GEOMETRY);
  setTextCursor(28, 3);
  selectTextColour(15);
  putString(TITLE_TEXT);
  selectTextColour(10);
  putString(RIGHTS_NOTICE);
  putString("\n\n");
  selectTextColour(2);
  putString(INTRO_LINE);
  putString(INSTRUCTIONS_TEXT);
  selectTextColour(15);
  putString(PLAY_PROMPT);
  // Stays in force for the settings line and the author line.
  selectTextColour(11);
  fanfare();
  printSettingsLine();
  drawMenuFrame();
}

// Steps a threshold through 2..9 and back to 2.
void stepThreshold(int16_t& threshold) {
  // Adds first and tests after: 8 becomes 9, while 9 becomes 10, is over the limit and turns into
  // 2.
  threshold = static_cast<int16_t>(threshold + 1);
  if (threshold > 9) threshold = 2;
}

// Steps a square value through 1..9 and back to 1.
void stepSquareValue(int16_t& value) {
  // The remainder wraps without a test: 8 gives 8 + 1 = 9, and 9 gives 0 + 1 = 1.
  value = static_cast<int16_t>(value % 9 + 1);
}

}  // namespace

void printSettingsLine() {
  GameSettings& s = gameSettings;
  // Derived from the size, 8 columns giving 10, and set here on each print. A size change must
  // therefore be followed by this call before anything relies on the stride.
  rowStride = static_cast<int16_t>(s.boardColumns + 2);
  setTextCursor(6, 22);
  putLabelNumber(" Pat:", s.pattern);
  putLabelNumber(" (F1) Size:", s.boardColumns);
  putLabelNumber(" (+/-) Rules:", s.opponentFlipThreshold);
  putLabelNumber(",", s.emptyFlipThreshold);
  putLabelNumber(",", s.selfFlipThreshold);
  putLabelNumber(" (F2/F3/F4) Edge/Corn=", s.edgeValue);
  putLabelNumber(",", s.cornerValue);
  // The closing blank also wipes the last cell when the size drops to one digit.
  putString(" (F5/F6) ");
}

void twinkleMenuFrame() {
  // 0..23 plus 2 gives columns 2 to 25, and the row below gets 2 to 18, so both stay off the
  // corners.
  const int16_t column = static_cast<int16_t>(randomBelow(24) + 2);
  const int16_t row = static_cast<int16_t>(randomBelow(17) + 2);
  const int16_t tile = randomBelow(3);
  // Position and tile are picked before the wait, which leaves little to do between the retrace
  // and the two sprites.
  waitRetrace();
  // The corners never change: a column pair lies on rows 1 and 19 between
  // them, a row pair on columns 1 and 26.
  if ((nextRandom() & 1) != 0) {
    drawSprite(column, 1, tile);
    drawSprite(column, MENU_ROWS, tile);
  } else {
    drawSprite(1, row, tile);
    drawSprite(MENU_COLUMNS, row, tile);
  }
}

void wipeMenuArea() {
  for (int16_t column = 1; column <= MENU_COLUMNS; ++column) {
    for (int16_t row = 1; row <= MENU_ROWS; ++row) drawSprite(column, row, randomBelow(4));
  }
}

void titleMenu() {
  GameSettings& s = gameSettings;
  int32_t twinklePhase = NO_PHASE;
  buildMenuScreen();
  for (;;) {
    // Bit 1 of the tick count changes every two ticks: ticks 0 and 1 give 0, 2 and 3 give 2.
    // Comparing it with the last phase twinkles once per change, however fast the loop spins.
    const int32_t phase = tickCount() & 2;
    if (phase != twinklePhase) {
      twinklePhase = phase;
      twinkleMenuFrame();
    }
    const uint16_t key = pollKey();
    lastKey = key;
    // Keys without a case of their own reprint the line too; F10 clears this because
    // buildMenuScreen has already printed it.
    bool reprint = key != NO_KEY;
    switch (key) {
      case KEY_CTRL_C:
        return;
      case '!':
        setTextCursor(22, 4);
        putString(AUTHOR_LINE);
        break;
      case KEY_F1:
        s.pattern = static_cast<int16_t>(s.pattern + 1);
        if (s.pattern > 4) s.pattern = 0;
        break;
      case KEY_F2:
        stepThreshold(s.opponentFlipThreshold);
        break;
      case KEY_F3:
        stepThreshold(s.emptyFlipThreshold);
        break;
      case KEY_F4:
        stepThreshold(s.selfFlipThreshold);
        break;
      case KEY_F5:
        stepSquareValue(s.edgeValue);
        break;
      case KEY_F6:
        stepSquareValue(s.cornerValue);
        break;
      case '-':
        // The size stays within 4 to 19, and the rows copy the columns to keep the board square.
        if (s.boardColumns > 4) {
          s.boardColumns = static_cast<int16_t>(s.boardColumns - 1);
          s.boardRows = s.boardColumns;
        }
        break;
      case '+':
        if (s.boardColumns < 19) {
          s.boardColumns = static_cast<int16_t>(s.boardColumns + 1);
          s.boardRows = s.boardColumns;
        }
        break;
      case KEY_F10:
        showHelpPages();
        buildMenuScreen();
        reprint = false;
        break;
      default:
        break;
    }
    if (reprint) printSettingsLine();
    if (key == KEY_SPACE || key == KEY_ESC) {
      // The wipe comes before the change to BOARD_GEOMETRY because it counts in menu columns and
      // rows. Ctrl+C returned earlier, so it skips both.
      wipeMenuArea();
      delayTicks(10);
      setCellGeometry(BOARD_GEOMETRY);
      return;
    }
  }
}
