#include "flow/statusPanel.h"

#include "flow/ourTexts.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "screen/video.h"

// Only row 11 is blanked first: every other line keeps its length from pass to
// pass, and the blank after the square name and after each score wipes the
// last character of a value that was one character longer.
void drawStatusPanel() {
  computeScores();
  selectTextColour(11);
  panelPrint("K O R V E L A N", 1);
  selectTextColour(5);
  panelPrint(PANEL_CREDIT, 3);
  selectTextColour(12);
  panelClearPrint(gameSettings.twoPlayerMode != 0 ? "Two Players!" : "", 11);
  selectTextColour(14);
  panelPrint("Cursor:", 10);
  putSquareName(cursorColumn, cursorRow);
  setTextCursor(PANEL_COLUMN, 12);
  putLabelNumber("IQ:", gameSettings.iqLevel);
  putString(" (F4 key)");
  selectTextColour(10);
  setTextCursor(PANEL_COLUMN, 14);
  putLabelNumber("# White:", whiteScore);
  putChar(' ');
  setTextCursor(PANEL_COLUMN, 16);
  putLabelNumber("# Black:", blackScore);
  putChar(' ');
  panelPrint("F1  for SHOW.", 22);
  panelPrint("F10 for HELP.", 23);
  selectTextColour(15);
  setTextCursor(PANEL_COLUMN, 18);
  putString(sideToMove == WHITE ? "White move." : "Black move.");
  // The computer's reports on row 5 come out in this colour.
  selectTextColour(14);
}

// The three verdicts are all 11 characters, so each covers the one before.
void showResult() {
  // Totals stay below 3300 on any board, so the difference cannot wrap.
  const int difference = whiteScore - blackScore;
  selectTextColour(12);
  setTextCursor(PANEL_COLUMN, 7);
  if (difference > 0) {
    putString("White wins!");
  } else if (difference < 0) {
    putString("Black wins!");
  } else {
    putString("Its a draw!");
  }
  panelPrint("Hit ESC..", 8);
}
