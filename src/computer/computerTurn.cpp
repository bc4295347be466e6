#include "computer/computerTurn.h"

#include "computer/moveChoice.h"
#include "devices/retrace.h"
#include "devices/tunes.h"
#include "rules/board.h"
#include "rules/boardCheck.h"
#include "rules/moveRule.h"
#include "screen/renderer.h"
#include "screen/video.h"

void (*announceResult)() = nullptr;

namespace {

constexpr int16_t FLASHES = 4;

// Four flashes of six retraces each: three showing the other colour, three the
// mover's stone, with a rising tone at the start of each (a silent wait of the
// same length in a demonstration).
void flashMove() {
  for (int16_t i = 1; i <= FLASHES; ++i) {
    if (gameSettings.demoMode == 0) {
      beep(static_cast<int16_t>(50 * i + 300));
    } else {
      waitRetrace();
    }
    waitRetrace();
    waitRetrace();
    drawCell(bestColumn, bestRow, static_cast<int16_t>(3 - sideToMove));
    waitRetrace();
    waitRetrace();
    waitRetrace();
    drawCell(bestColumn, bestRow, SPRITE_FROM_CELL);
  }
}

}  // namespace

void computerTurn() {
  chooseComputerMove();
  if (bestColumn > 0 && bestRow > 0) {
    tryMove(bestColumn, bestRow, sideToMove, COMMIT);
    boardChanged();
    flashMove();
    // Only now do the captured, claimed and self-flipped squares appear.
    redrawBlock(bestColumn, bestRow);
    // Over the "Hmm... " of the search's last report, which is the chosen
    // square's: the row then reads as the move and its score.
    panelPrint("I move ", PANEL_REPORT_ROW);
    cursorColumn = bestColumn;
    cursorRow = bestRow;
  } else {
    gameSettings.demoMode = 0;
  }

  // Legal squares are the same for both sides, so this also asks whether the
  // side to move next can move.
  if (countLegalMoves() == 0) {
    computeScores();
    if (announceResult != nullptr) announceResult();
    fanfare();
  }
}

void resetComputerTurnState() {
  announceResult = nullptr;
}
