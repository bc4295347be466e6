// What a screen reader hears of the game: a text page's words once when they
// change, the menu's settings as they change, and on the board the square
// under the cursor, each move with what it changed, the verdict and the
// board row by row on request. Made from the game's state and the screen's
// text; it only reads them, so the program runs exactly as without it.
#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

namespace hosts {

class Narrator {
 public:
  // The screen's text has changed to `text` (UTF-8, one line a row).
  void screenRead(const std::string& text);
  // The text has stood still for a while: a page typed out or drawn bit by
  // bit is said once it is whole.
  void textSettled();
  // A frame went out: the cursor and the settings are looked at.
  void frameShown();
  // The game has just set up a board or played a move.
  void boardChanged();
  // Asks for the whole board, row by row.
  void sayBoard();
  // What is to be said since the last call, in order; empties the list.
  std::vector<std::string> take();
  // Says the screen afresh at the next reading, as if it had just appeared.
  void startAfresh();

 private:
  enum class Screen { none, text, menu, board };

  void say(std::string sentence);
  void newScreen(Screen screen, const std::vector<std::string>& lines);
  void panelChanged(const std::vector<std::string>& lines);
  void keepBoard();

  Screen screen_ = Screen::none;
  std::vector<std::string> lines_;
  Screen saidScreen_ = Screen::none;  // the page whose words were said last
  std::vector<std::string> saidLines_;
  std::vector<int16_t> board_;  // the squares row by row, as last looked at
  int columns_ = 0;
  int rows_ = 0;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  // The computer's move, where the cursor goes once its flash is over, and
  // the side it moved for.
  bool cursorFollowsMove_ = false;
  int bestColumn_ = 0;
  int bestRow_ = 0;
  int16_t moverSide_ = 0;
  GameSettings settings_;
  std::vector<std::string> said_;
};

}  // namespace hosts
