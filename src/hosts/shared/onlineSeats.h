// Who may bring which input into the host's machine in an online session: the
// host holds White, the guest Black, everyone else watches. In a game between
// two players each seat's board input counts only on its own turn; the host
// keeps everything else, and a guest has nothing else.
#pragma once

#include <cstdint>

#include "hosts/shared/script.h"

namespace hosts {

enum class Seat { White, Black, Watcher };

// What an input is to the seat rules: a move of the game cursor or a
// placement (the cursor keys, the keypad's digits, Enter, a left click on the
// board), the release of the button that made such a click, or anything else.
enum class InputKind { BoardKey, BoardClick, BoardRelease, Other };

// The game as the rules see it when the input would enter.
struct SeatView {
  bool twoPlayerGame = false;  // in the game loop, with two-player mode on
  int16_t sideToMove = 0;      // WHITE 1, BLACK 2
};

bool seatMayEnter(Seat seat, InputKind input, const SeatView& view);

InputKind kindOfKey(const KeyCode& key);
// A mouse change from `heldButtons` to `buttons` with the pointer at (x, y):
// a left press alone over a square of the board in a graphics mode is a
// board click, letting go of it a board release.
InputKind kindOfMouse(int16_t x, int16_t y, uint16_t buttons, uint16_t heldButtons);

// The program's game as it stands now.
SeatView currentSeatView();

}  // namespace hosts
