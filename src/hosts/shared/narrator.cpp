#include "hosts/shared/narrator.h"

#include <cstddef>

#include "computer/moveChoice.h"
#include "hosts/shared/pcKeyboard.h"

namespace hosts {

namespace {

// Lines that changed up to this many are said alone (a typed character, a
// new prompt); more, and the page is new and said whole.
constexpr size_t LINES_SAID_ALONE = 3;

// The screen's drawing characters (lines, blocks, shades) say nothing: the
// board, the frames and the menu's twinkle are made of them.
bool drawing(char32_t c) {
  return c >= 0x2500 && c <= 0x259F;
}

// One row of the screen as words: drawing characters out, spaces single,
// nothing at either end.
std::string spoken(const std::string& row) {
  std::string out;
  bool space = false;
  for (const char* next = row.c_str(); *next != 0;) {
    const char* const character = next;
    const char32_t c = nextCodePoint(next);
    if (c == ' ' || drawing(c)) {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out.append(character, next);
    }
  }
  return out;
}

std::vector<std::string> spokenLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(spoken(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

std::string line(const std::vector<std::string>& lines, size_t row) {
  return row - 1 < lines.size() ? lines[row - 1] : std::string();
}

std::string whole(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    if (!text.empty()) text += '\n';
    text += l;
  }
  return text;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

const char* sideName(int side) {
  return side == WHITE ? "White" : "Black";
}

std::string squareName(int column, int row) {
  return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
}

int16_t cellAt(int column, int row) {
  return cells[gridIndex(column, row)];
}

// A stone may go on an empty square touching stones of both colours.
bool legalSquare(int column, int row) {
  if (cellAt(column, row) != EMPTY) return false;
  bool white = false;
  bool black = false;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      const int16_t cell = cellAt(column + dc, row + dr);
      white = white || cell == WHITE;
      black = black || cell == BLACK;
    }
  }
  return white && black;
}

std::string cellName(int16_t cell) {
  switch (cell) {
    case WHITE:
      return "White";
    case BLACK:
      return "Black";
    case BLOCKED:
      return "blocked";
    default:
      return "empty";
  }
}

std::string squareSaid(int column, int row) {
  std::string said = squareName(column, row) + ", " + cellName(cellAt(column, row));
  if (legalSquare(column, row)) said += ", a legal move";
  return said;
}

// The totals as the panel shows them, counted from the board.
std::string scoresSaid() {
  int white = 0;
  int black = 0;
  for (int row = 1; row <= gameSettings.boardRows; ++row) {
    for (int column = 1; column <= gameSettings.boardColumns; ++column) {
      const int16_t cell = cellAt(column, row);
      if (cell == WHITE) white += squareValues[gridIndex(column, row)];
      if (cell == BLACK) black += squareValues[gridIndex(column, row)];
    }
  }
  return "White " + std::to_string(white) + ", Black " + std::to_string(black);
}

std::string sizeSaid(const GameSettings& s) {
  return std::to_string(s.boardColumns) + " by " + std::to_string(s.boardRows);
}

}  // namespace

void Narrator::say(std::string sentence) {
  if (!sentence.empty()) said_.push_back(std::move(sentence));
}

std::vector<std::string> Narrator::take() {
  std::vector<std::string> said;
  said.swap(said_);
  return said;
}

void Narrator::startAfresh() {
  screen_ = Screen::none;
  saidScreen_ = Screen::none;
  said_.clear();
}

void Narrator::screenRead(const std::string& text) {
  const std::vector<std::string> lines = spokenLines(text);
  Screen screen = Screen::none;
  if (startsWith(line(lines, 10), "Cursor:")) {
    screen = Screen::board;
  } else if (text.find("Hit SPACE to play") != std::string::npos) {
    screen = Screen::menu;
  } else if (!whole(lines).empty()) {
    screen = Screen::text;
  }
  if (screen != screen_) {
    newScreen(screen, lines);
  } else if (screen == Screen::board) {
    panelChanged(lines);
  }
  screen_ = screen;
  lines_ = lines;
}

void Narrator::textSettled() {
  if (screen_ != Screen::text && screen_ != Screen::menu) return;
  if (screen_ != saidScreen_) {
    say(whole(lines_));
  } else if (screen_ == Screen::text) {
    std::vector<std::string> changed;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i >= saidLines_.size() || lines_[i] != saidLines_[i]) changed.push_back(lines_[i]);
    }
    say(whole(changed.size() > LINES_SAID_ALONE ? lines_ : changed));
  }
  saidScreen_ = screen_;
  saidLines_ = lines_;
}

void Narrator::newScreen(Screen screen, const std::vector<std::string>& lines) {
  settings_ = gameSettings;
  saidScreen_ = Screen::none;
  if (screen == Screen::board) {
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    say("The board, " + sizeSaid(gameSettings) + ": " + scoresSaid() + "; " + sideName(sideToMove) +
        " to move. " + squareSaid(cursorColumn, cursorRow) + ".");
    lines_.clear();
    panelChanged(lines);
  }
}

// The panel's messages that the game's state does not tell: the verdict and
// the prompt of the legal-move display. The computer's thinking and its
// report are said with its move.
void Narrator::panelChanged(const std::vector<std::string>& lines) {
  const std::string report = line(lines, 5);
  if (report != line(lines_, 5) && !report.empty() && !startsWith(report, "Hmm") &&
      !startsWith(report, "I move")) {
    say(report);
  }
  const std::string verdict = line(lines, 7);
  if (verdict != line(lines_, 7) && !verdict.empty()) {
    say(verdict + " " + scoresSaid() + ". " + line(lines, 8));
  }
}

void Narrator::frameShown() {
  const GameSettings& now = gameSettings;
  if (screen_ == Screen::menu) {
    if (now.pattern != settings_.pattern) say("pattern " + std::to_string(now.pattern));
    if (now.boardColumns != settings_.boardColumns || now.boardRows != settings_.boardRows)
      say("board " + sizeSaid(now));
    if (now.opponentFlipThreshold != settings_.opponentFlipThreshold)
      say("rule 1, capture, at " + std::to_string(now.opponentFlipThreshold));
    if (now.emptyFlipThreshold != settings_.emptyFlipThreshold)
      say("rule 2, claim, at " + std::to_string(now.emptyFlipThreshold));
    if (now.selfFlipThreshold != settings_.selfFlipThreshold)
      say("rule 3, self-flip, at " + std::to_string(now.selfFlipThreshold));
    if (now.edgeValue != settings_.edgeValue) say("edge value " + std::to_string(now.edgeValue));
    if (now.cornerValue != settings_.cornerValue)
      say("corner value " + std::to_string(now.cornerValue));
  } else if (screen_ == Screen::board) {
    if (now.iqLevel != settings_.iqLevel) say("play level " + std::to_string(now.iqLevel));
    if (now.twoPlayerMode != settings_.twoPlayerMode)
      say(now.twoPlayerMode != 0 ? "two players" : "playing the computer");
    if (now.demoMode != settings_.demoMode)
      say(now.demoMode != 0 ? "demonstration" : "demonstration over");
    if (now.cursorEnabled != settings_.cursorEnabled)
      say(now.cursorEnabled != 0 ? "cursor on" : "cursor off");
    if (cursorFollowsMove_) {
      // The cursor waits through the computer's flash and then jumps to its
      // move, which has been said. The turn is over once it is there or the
      // other side is to move: a key pressed during the flash may have moved
      // it on from there before a frame went out, and that step is said.
      const bool onMove = cursorColumn == bestColumn_ && cursorRow == bestRow_;
      cursorFollowsMove_ = !onMove && sideToMove == moverSide_;
      cursorColumn_ = cursorFollowsMove_ ? cursorColumn : bestColumn_;
      cursorRow_ = cursorFollowsMove_ ? cursorRow : bestRow_;
    }
    if (!cursorFollowsMove_ && (cursorColumn != cursorColumn_ || cursorRow != cursorRow_)) {
      cursorColumn_ = cursorColumn;
      cursorRow_ = cursorRow;
      say(squareSaid(cursorColumn, cursorRow));
    }
  }
  settings_ = now;
}

void Narrator::keepBoard() {
  columns_ = gameSettings.boardColumns;
  rows_ = gameSettings.boardRows;
  board_.assign(static_cast<size_t>(columns_) * rows_, EMPTY);
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column)
      board_[static_cast<size_t>((row - 1) * columns_ + column - 1)] = cellAt(column, row);
  }
  bestColumn_ = bestColumn;
  bestRow_ = bestRow;
}

// A move puts a stone of the side to move on an empty square: the cursor's
// for the player, the computer's choice (found since the last change) for
// the computer. Anything else is a new board.
void Narrator::boardChanged() {
  const bool sameSize =
      columns_ == gameSettings.boardColumns && rows_ == gameSettings.boardRows && !board_.empty();
  auto placed = [&](int column, int row) {
    if (!sameSize || column < 1 || row < 1 || column > columns_ || row > rows_) return false;
    const size_t at = static_cast<size_t>((row - 1) * columns_ + column - 1);
    return board_[at] == EMPTY && cellAt(column, row) == sideToMove;
  };
  const bool searched = bestColumn != bestColumn_ || bestRow != bestRow_;
  const bool byComputer =
      placed(bestColumn, bestRow) && (searched || !placed(cursorColumn, cursorRow));
  const bool byPlayer = !byComputer && placed(cursorColumn, cursorRow);
  if (!byComputer && !byPlayer) {
    keepBoard();
    return;
  }
  const int column = byComputer ? bestColumn : cursorColumn;
  const int row = byComputer ? bestRow : cursorRow;
  int turned = -1;  // the stone placed is not counted
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c)
      if (board_[static_cast<size_t>((r - 1) * columns_ + c - 1)] != cellAt(c, r)) ++turned;
  }
  const std::string who =
      byComputer ? std::string("The computer plays ") + sideName(sideToMove) + " " +
                       squareName(column, row)
                 : std::string(sideName(sideToMove)) + " plays " + squareName(column, row);
  const std::string turnedSaid = turned == 0   ? "no square turned"
                                 : turned == 1 ? "1 square turned"
                                               : std::to_string(turned) + " squares turned";
  say(who + "; " + turnedSaid + "; " + scoresSaid() + "; " + sideName(3 - sideToMove) +
      " to move.");
  // Whoever moved, the cursor ends on the move: that is no step to say.
  if (byComputer) {
    cursorFollowsMove_ = true;
    moverSide_ = sideToMove;
  } else {
    cursorColumn_ = column;
    cursorRow_ = row;
  }
  keepBoard();
}

void Narrator::sayBoard() {
  if (screen_ != Screen::board) {
    say("No board on the screen.");
    return;
  }
  std::string said = "The board, " + sizeSaid(gameSettings) + ", row by row.";
  for (int row = 1; row <= gameSettings.boardRows; ++row) {
    said += "\nRow " + std::to_string(row) + ":";
    int column = 1;
    while (column <= gameSettings.boardColumns) {
      int last = column;
      while (last < gameSettings.boardColumns && cellAt(last + 1, row) == cellAt(column, row))
        ++last;
      said += column == 1 ? " " : ", ";
      said += std::string(1, static_cast<char>('A' + column - 1));
      if (last > column) said += std::string(" to ") + static_cast<char>('A' + last - 1);
      said += " " + cellName(cellAt(column, row));
      column = last + 1;
    }
    said += ".";
  }
  said += "\n" + scoresSaid() + "; " + sideName(sideToMove) + " to move; the cursor on " +
          squareName(cursorColumn, cursorRow) + ".";
  say(said);
}

}  // namespace hosts
