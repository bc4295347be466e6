/*
 * Shows two pages of help in graphics mode, each held until SPACE is pressed. A page sets the
 * cursor once and its texts then follow one another by their own line ends, so the row count of
 * one text places the next. The prompt and its wait are shared with the advert pages, which call
 * the wait directly.
 */
#include "flow/helpPages.h"

#include "devices/input.h"
#include "devices/keyCodes.h"
#include "devices/tunes.h"
#include "flow/ourTexts.h"
#include "screen/renderer.h"
#include "screen/video.h"

namespace {

// There is no line end here: the advert pages print this on row 25, the last, where a line end
// would scroll the page.
const char CONTINUE_PROMPT[] = "                    Hit SPACE to Continue.";

// The rules page quotes the default thresholds and values whatever is set.
const char RULES_TEXT[] =
    "        Each player takes turns to place his pieces on the board, with the\n"
    "      objective of ending up with the highest score. You may ONLY move\n"
    "      to a square adjacent to BOTH one of yours and your opponents pieces.\n"
    "      When you move, squares ADJACENT to your move are effected thus:-\n"
    "      - If an opponents piece is surrounded by 3 or more (RULE 1) of yours,\n"
    "          you capture it. Hit F2 key on main menu to change threshold.\n"
    "      - If an empty square is surrounded by 3 or more (RULE 2) of yours,\n"
    "          you capture it. (F3 key adjusts threshold)\n"
    "      - If one of YOUR pieces is surrounded by 4 or more (RULE 3) of yours,\n"
    "          it is turned into an OPPONENTS piece! (F4 key adjusts threshold)\n"
    "        Note that the above ONLY applies to squares ADJACENT to the one you\n"
    "      move onto. To change the THRESHOLD at which the above rules apply,\n"
    "      use the F2/F3/F4 keys on the main menu. The game ends when you\n"
    "      run out of legal moves, or the board is full - then the highest score\n"
    "      wins. You score 9 points for each CORNER square, 3 points for each\n"
    "      EDGE square and 1 point for each other square occupied - adjust edge/\n"
    "      /corner square values with F5/F6 keys on the main menu.\n";

// Printed from row 3, the last blank row included, this fills rows 3 to 6. The heading then takes
// 7 and 8, the commands 9 to 15 and the closing note 16 and 17.
const char KEYPAD_TEXT[] =
    "        When playing, move your cursor by using the numbers around the\n"
    "      '5' on the numeric keypad and hit RETURN to place your stone.\n"
    "      MOUSE users can hit left button to move to the square pointed at.\n"
    "\n";

const char SUMMARY_HEADING[] = "        Command Summary\n\n";

const char COMMAND_LINES[] =
    "          F1  - Show all possible legal moves.\n"
    "          F2  - Make computer take your go.\n"
    "          F3  - Automatic demo play. (SPACE ends)\n"
    "          F4  - Change IQ play-level.\n"
    "          F5  - Toggle Two-player/Setup mode - disable computer reply.\n"
    "          F9  - Toggle Cursor off/on.\n"
    "          ESC - Abort back to main menu.\n";

// Colour and cursor are set before the wait, which prints its prompt wherever the cursor stands.
void promptAtFootOfPage() {
  selectTextColour(15);
  setTextCursor(6, 22);
  waitForSpace();
}

}  // namespace

void waitForSpace() {
  chime();
  putString(CONTINUE_PROMPT);
  // Any other key read here is dropped, ESC and Ctrl-C included, so neither can leave a page
  // early.
  while (pollKey() != KEY_SPACE) {
  }
}

void showHelpPages() {
  enterGraphicsMode();
  setCellGeometry(MENU_GEOMETRY);
  setTextCursor(1, 3);
  selectTextColour(14);
  // The 17 rows run from row 3 to row 19, clear of the prompt on row 22.
  putString(RULES_TEXT);
  drawMenuFrame();
  promptAtFootOfPage();

  enterGraphicsMode();
  setTextCursor(1, 3);
  selectTextColour(2);
  putString(KEYPAD_TEXT);
  selectTextColour(10);
  putString(SUMMARY_HEADING);
  // This colour also serves the closing note, which sets none of its own.
  selectTextColour(2);
  putString(COMMAND_LINES);
  putString(HELP_CLOSING_NOTE);
  drawMenuFrame();
  promptAtFootOfPage();

  // Whoever called draws its own screen again, and a game needs its squares.
  setCellGeometry(BOARD_GEOMETRY);
}
