// Boards written as text for tests: one string a row, top row first, one
// character a square ('.' empty, 'W', 'B', '#' blocked).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "rules/board.h"

namespace boardText {

// (column, row) of a square name such as "D3" or "E10".
struct Square {
  int16_t column;
  int16_t row;
};
inline Square square(const char* name) {
  return Square{static_cast<int16_t>(name[0] - 'A' + 1), static_cast<int16_t>(std::atoi(name + 1))};
}

inline int16_t codeOf(char c) {
  switch (c) {
    case 'W':
      return WHITE;
    case 'B':
      return BLACK;
    case '#':
      return BLOCKED;
    default:
      return EMPTY;
  }
}

inline char charOf(int16_t code) {
  switch (code) {
    case WHITE:
      return 'W';
    case BLACK:
      return 'B';
    case BLOCKED:
      return '#';
    case EMPTY:
      return '.';
    default:
      return '?';
  }
}

// Sets the board size from the rows, sets the board up as for a new game (so
// the ring and the square values are right) and then lays out the rows.
inline void load(const std::vector<std::string>& rows) {
  const auto size = static_cast<int16_t>(rows.size());
  gameSettings.boardColumns = size;
  gameSettings.boardRows = size;
  rowStride = static_cast<int16_t>(size + 2);
  setUpBoard();
  for (int r = 1; r <= size; ++r) {
    for (int c = 1; c <= size; ++c) cells[gridIndex(c, r)] = codeOf(rows[r - 1][c - 1]);
  }
}

inline std::vector<std::string> rows() {
  std::vector<std::string> result;
  for (int r = 1; r <= gameSettings.boardRows; ++r) {
    std::string row;
    for (int c = 1; c <= gameSettings.boardColumns; ++c) row += charOf(cells[gridIndex(c, r)]);
    result.push_back(row);
  }
  return result;
}

// A fresh game at the given size and pattern with all other settings at their defaults.
inline void newGame(int16_t size, int16_t pattern = 0) {
  gameSettings = GameSettings{};
  gameSettings.boardColumns = size;
  gameSettings.boardRows = size;
  gameSettings.pattern = pattern;
  rowStride = static_cast<int16_t>(size + 2);
  setUpBoard();
  sideToMove = WHITE;
}

}  // namespace boardText
