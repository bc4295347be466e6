/*
 * Reads the settings, scores, cursor, keys and squares straight from the game's globals and
 * appends them to the caller's string. Nothing is changed or recomputed, so the scores are those
 * last stored.
 */
#include "flow/gameState.h"

#include "devices/input.h"
#include "flow/gameLoop.h"
#include "flow/programFlow.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "screen/video.h"

namespace {

// The comma comes first, so the object must already hold a field. The name goes in unescaped and
// must need no JSON escaping.
void addNumber(std::string& line, const char* name, long value) {
  line += ",\"";
  line += name;
  line += "\":";
  line += std::to_string(value);
}

// The range test comes before the read of cells, so a square outside the grid gives '?' as an
// unknown value does.
char squareCharacter(int column, int row) {
  const int index = gridIndex(column, row);
  if (index < 0 || index >= GRID_SIZE) return '?';
  switch (cells[index]) {
    case EMPTY:
      return '.';
    case WHITE:
      return 'W';
    case BLACK:
      return 'B';
    case BLOCKED:
      return '#';
    default:
      return '?';
  }
}

}  // namespace

void addGameState(std::string& line) {
  addNumber(line, "displayKind", displayKind);
  addNumber(line, "lastKey", lastKey);
  addNumber(line, "commandCode", commandCode);
  const GameSettings& g = gameSettings;
  addNumber(line, "boardColumns", g.boardColumns);
  addNumber(line, "boardRows", g.boardRows);
  addNumber(line, "opponentFlipThreshold", g.opponentFlipThreshold);
  addNumber(line, "emptyFlipThreshold", g.emptyFlipThreshold);
  addNumber(line, "selfFlipThreshold", g.selfFlipThreshold);
  addNumber(line, "edgeValue", g.edgeValue);
  addNumber(line, "cornerValue", g.cornerValue);
  addNumber(line, "iqLevel", g.iqLevel);
  addNumber(line, "cursorEnabled", g.cursorEnabled);
  addNumber(line, "mouseEnabled", g.mouseEnabled);
  addNumber(line, "demoMode", g.demoMode);
  addNumber(line, "twoPlayerMode", g.twoPlayerMode);
  addNumber(line, "pattern", g.pattern);
  addNumber(line, "rowStride", rowStride);
  addNumber(line, "whiteScore", whiteScore);
  addNumber(line, "blackScore", blackScore);
  addNumber(line, "sideToMove", sideToMove);
  addNumber(line, "cursorColumn", cursorColumn);
  addNumber(line, "cursorRow", cursorRow);
  // One string per row, counted from 1: an empty board of 2 by 2 squares gives ["..",".."].
  line += ",\"board\":[";
  for (int row = 1; row <= g.boardRows; ++row) {
    line += row == 1 ? "\"" : ",\"";
    for (int column = 1; column <= g.boardColumns; ++column) line += squareCharacter(column, row);
    line += "\"";
  }
  line += "]";
}
