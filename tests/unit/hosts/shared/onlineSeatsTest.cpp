#include <gtest/gtest.h>

#include "devices/keyCodes.h"
#include "flow/gameLoop.h"
#include "hosts/shared/onlineSeats.h"
#include "rules/board.h"

namespace hosts {
namespace {

TEST(OnlineSeats, WhoMayEnterWhat) {
  const SeatView menu{false, WHITE};
  const SeatView whiteToMove{true, WHITE};
  const SeatView blackToMove{true, BLACK};
  struct Case {
    Seat seat;
    InputKind input;
    SeatView view;
    bool enters;
  };
  const Case cases[] = {
      // Outside a two-player game the host has the whole machine, the guest nothing.
      {Seat::White, InputKind::BoardKey, menu, true},
      {Seat::White, InputKind::Other, menu, true},
      {Seat::Black, InputKind::BoardKey, menu, false},
      {Seat::Black, InputKind::BoardClick, menu, false},
      {Seat::Black, InputKind::Other, menu, false},
      // In one, each seat's board input only on its own turn.
      {Seat::White, InputKind::BoardKey, whiteToMove, true},
      {Seat::White, InputKind::BoardClick, whiteToMove, true},
      {Seat::White, InputKind::BoardKey, blackToMove, false},
      {Seat::White, InputKind::BoardClick, blackToMove, false},
      {Seat::Black, InputKind::BoardKey, blackToMove, true},
      {Seat::Black, InputKind::BoardClick, blackToMove, true},
      {Seat::Black, InputKind::BoardKey, whiteToMove, false},
      {Seat::Black, InputKind::BoardClick, whiteToMove, false},
      // The host keeps the settings and commands on either turn; the guest never has them.
      {Seat::White, InputKind::Other, blackToMove, true},
      {Seat::Black, InputKind::Other, blackToMove, false},
      // A click that entered is let go of, whoever's turn it has become.
      {Seat::Black, InputKind::BoardRelease, whiteToMove, true},
      {Seat::White, InputKind::BoardRelease, blackToMove, true},
      // A watcher brings nothing.
      {Seat::Watcher, InputKind::BoardKey, blackToMove, false},
      {Seat::Watcher, InputKind::BoardRelease, whiteToMove, false},
      {Seat::Watcher, InputKind::Other, menu, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seatMayEnter(c.seat, c.input, c.view), c.enters)
        << "seat " << static_cast<int>(c.seat) << ", input " << static_cast<int>(c.input)
        << ", two-player game " << c.view.twoPlayerGame << ", side " << c.view.sideToMove;
  }
}

TEST(OnlineSeats, BoardKeysAreTheCursorKeysKeypadDigitsAndEnter) {
  struct Case {
    KeyCode key;
    InputKind kind;
  };
  const Case cases[] = {
      {{0x0D, 0x1C}, InputKind::BoardKey},  // Enter
      {{0x0D, 0xE0}, InputKind::BoardKey},  // the keypad's Enter
      {{0x00, 0x48}, InputKind::BoardKey},  // keypad 8 with NumLock off
      {{0xE0, 0x4B}, InputKind::BoardKey},  // the grey Left
      {{'9', 0x49}, InputKind::BoardKey},   // keypad 9 with NumLock on
      {{'1', 0x4F}, InputKind::BoardKey},   // keypad 1 with NumLock on
      {{'8', 0x09}, InputKind::Other},      // the top row's 8 is no keypad key
      {{0x00, 0x8D}, InputKind::Other},     // Ctrl-Up
      {{'-', 0x4A}, InputKind::Other},      // keypad minus, inside the block
      {{'+', 0x4E}, InputKind::Other},     {{0x00, 0x3F}, InputKind::Other},  // F5
      {{0x1B, 0x01}, InputKind::Other},                                       // Esc
      {{' ', 0x39}, InputKind::Other},     {{'g', 0x22}, InputKind::Other},
      {{0x0A, 0x1C}, InputKind::Other},  // Ctrl-Enter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kindOfKey(c.key), c.kind)
        << std::hex << int{c.key.character} << ":" << int{c.key.scanCode};
  }
}

TEST(OnlineSeats, TheGameLoopWithTwoPlayersIsWhereTurnsCount) {
  struct Case {
    int16_t twoPlayerMode;
    uint16_t commandCode;
    bool twoPlayerGame;
  };
  const Case cases[] = {
      {1, 0, true},        {1, KEY_CR, true},      {1, KEY_F5, true},   {0, 0, false},
      {1, KEY_ESC, false}, {1, KEY_CTRL_C, false}, {1, KEY_F10, false},  // the help pages
      {1, KEY_F1, false},  // the legal moves, until Space
  };
  for (const Case& c : cases) {
    gameSettings.twoPlayerMode = c.twoPlayerMode;
    commandCode = static_cast<int16_t>(c.commandCode);
    sideToMove = BLACK;
    const SeatView view = currentSeatView();
    EXPECT_EQ(view.twoPlayerGame, c.twoPlayerGame) << c.twoPlayerMode << " " << c.commandCode;
    EXPECT_EQ(view.sideToMove, BLACK);
  }
  gameSettings = GameSettings{};
  commandCode = 0;
  sideToMove = 0;
}

}  // namespace
}  // namespace hosts
