#include "hosts/shared/onlineSeats.h"

#include "devices/keyCodes.h"
#include "flow/gameLoop.h"
#include "pc/host.h"
#include "rules/board.h"
#include "screen/renderer.h"

namespace hosts {

namespace {

constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_KP_ENTER = 0xE0;
// The keypad's block, Home (47h) to PgDn (51h), which the cursor keys share.
constexpr uint8_t SCAN_KEYPAD_FIRST = 0x47;
constexpr uint8_t SCAN_KEYPAD_LAST = 0x51;
constexpr uint8_t SCAN_KP_MINUS = 0x4A;
constexpr uint8_t SCAN_KP_PLUS = 0x4E;
constexpr uint8_t EXTENDED = 0xE0;  // the character of the grey cursor keys
constexpr int TEXT_MODE = 3;

}  // namespace

bool seatMayEnter(Seat seat, InputKind input, const SeatView& view) {
  if (seat == Seat::Watcher) return false;
  // Letting go of a click that entered always enters too, so no button stays held.
  if (input == InputKind::BoardRelease) return true;
  const bool board = input == InputKind::BoardKey || input == InputKind::BoardClick;
  if (!view.twoPlayerGame) return seat == Seat::White;
  if (!board) return seat == Seat::White;
  return view.sideToMove == (seat == Seat::White ? WHITE : BLACK);
}

InputKind kindOfKey(const KeyCode& key) {
  if (key.character == '\r' && (key.scanCode == SCAN_ENTER || key.scanCode == SCAN_KP_ENTER))
    return InputKind::BoardKey;
  if (key.scanCode < SCAN_KEYPAD_FIRST || key.scanCode > SCAN_KEYPAD_LAST ||
      key.scanCode == SCAN_KP_MINUS || key.scanCode == SCAN_KP_PLUS)
    return InputKind::Other;
  // The block's keys with NumLock off, the grey cursor keys, or the digits
  // with NumLock on; Shift, Ctrl and Alt give them other characters.
  const bool digit = key.character >= '0' && key.character <= '9';
  return key.character == 0 || key.character == EXTENDED || digit ? InputKind::BoardKey
                                                                  : InputKind::Other;
}

InputKind kindOfMouse(int16_t x, int16_t y, uint16_t buttons, uint16_t heldButtons) {
  if (heldButtons == 1 && buttons == 0) return InputKind::BoardRelease;
  if (heldButtons != 0 || buttons != 1) return InputKind::Other;
  if (pc::videoMode() == TEXT_MODE || mouseToSquare(x, y) == 0) return InputKind::Other;
  return InputKind::BoardClick;
}

// The game loop starts every game with two-player mode off, so the mode on
// means F5 was pressed in the game now running; the command it last read
// tells whether the loop has left for the menu (Esc, Ctrl-C) or shows a page
// of its own that the host answers (the legal moves, the help).
SeatView currentSeatView() {
  SeatView view;
  const bool elsewhere = commandCode == KEY_ESC || commandCode == KEY_CTRL_C ||
                         commandCode == KEY_F1 || commandCode == KEY_F10;
  view.twoPlayerGame = gameSettings.twoPlayerMode != 0 && !elsewhere;
  view.sideToMove = sideToMove;
  return view;
}

}  // namespace hosts
