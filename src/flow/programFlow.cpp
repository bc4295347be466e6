#include "flow/programFlow.h"

#include "computer/computerTurn.h"
#include "computer/moveChoice.h"
#include "devices/input.h"
#include "devices/keyCodes.h"
#include "devices/retrace.h"
#include "devices/speaker.h"
#include "flow/gameLoop.h"
#include "flow/statusPanel.h"
#include "flow/textPages.h"
#include "flow/titleMenu.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "rules/random.h"
#include "screen/renderer.h"
#include "screen/video.h"

const char displayKindKeys[] = "cev";

namespace {

// Both advert pages and the order form, again for as long as the player
// asks for them with "!".
void showExitScreens() {
  do {
    showAdvertPage1();
    showAdvertPage2();
  } while (runOrderForm() == 1);
}

}  // namespace

// Every code below 96 is lifted by 32, which makes capitals small and also
// lets F9 (67, "C") choose CGA and Shift-F3 (86, "V") VGA. No key waiting
// reads as 0, becomes a blank and matches nothing.
void askDisplayKind() {
  do {
    uint16_t code = pollKey();
    if (code < 96) code = static_cast<uint16_t>(code + 32);
    displayKind = indexOfChar(displayKindKeys, code);
  } while (displayKind == -1);
}

void runProgram() {
  announceResult = showResult;
  // First, since every later sound and animation is paced by the retrace wait.
  detectRetrace();
  setVideoMode(pc::TEXT_MODE);
  showNoticePage();
  askDisplayKind();
  setCellGeometry(BOARD_GEOMETRY);
  enterGraphicsMode();
  for (;;) {
    titleMenu();
    if (lastKey == KEY_CTRL_C) break;
    if (lastKey == KEY_ESC) {
      showExitScreens();
      break;
    }
    playGame();
    if (commandCode == KEY_CTRL_C) break;
  }
  // Every way out leaves the display in 80 x 25 text, cleared.
  setVideoMode(pc::TEXT_MODE);
}

void resetProgramState() {
  resetBoardState();
  resetMoveRuleState();
  resetRandom();
  resetMoveChoiceState();
  resetComputerTurnState();
  resetVideoState();
  resetRendererState();
  resetRetraceState();
  resetSpeakerState();
  resetInputState();
  resetGameLoopState();
}
