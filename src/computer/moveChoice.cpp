#include "computer/moveChoice.h"

#include "rules/board.h"
#include "rules/moveRule.h"
#include "rules/random.h"
#include "screen/video.h"

int16_t bestColumn = 0;
int16_t bestRow = 0;
int16_t bestScore = 0;
int16_t candidateScore = 0;
int16_t bestReplyGain = 0;

namespace {

constexpr int16_t THINKING_ROW = 5;

}  // namespace

void chooseComputerMove() {
  bestColumn = 0;
  bestRow = 0;
  bestScore = NO_SCORE;
  for (int16_t row = 1; row <= gameSettings.boardRows; ++row) {
    for (int16_t column = 1; column <= gameSettings.boardColumns; ++column) {
      if (tryMove(column, row, sideToMove, 0) == 0) continue;
      // The random bit only parts candidates whose even scores are equal.
      const int bit = nextRandom() & 1;
      candidateScore = static_cast<int16_t>(2 * moveGain + bit);
      if (gameSettings.iqLevel == 2) {
        lookAhead(column, row);
        // Scores are 16-bit: with no reply (-32000) this wraps to
        // candidateScore - 1536, which still ranks below every move with a reply.
        candidateScore = static_cast<int16_t>(candidateScore - 2 * moveGain);
      }
      if (candidateScore > bestScore) {
        bestColumn = column;
        bestRow = row;
        bestScore = candidateScore;
        showThinking(column, row, candidateScore);
      }
    }
  }
}

// A committed move touches only its 3 x 3 block, so saving and restoring
// those nine cells takes it back exactly; the board is never copied.
void lookAhead(int16_t column, int16_t row) {
  const int centre = gridIndex(column, row);
  const int stride = rowStride;
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c)
      savedCells[centre + r * stride + c] = cells[centre + r * stride + c];
  }
  tryMove(column, row, sideToMove, 1);
  sideToMove = static_cast<int16_t>(3 - sideToMove);

  bestReplyGain = NO_SCORE;
  for (int16_t r = 1; r <= gameSettings.boardRows; ++r) {
    for (int16_t c = 1; c <= gameSettings.boardColumns; ++c) {
      if (tryMove(c, r, sideToMove, 0) == 1 && moveGain > bestReplyGain) bestReplyGain = moveGain;
    }
  }

  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c)
      cells[centre + r * stride + c] = savedCells[centre + r * stride + c];
  }
  moveGain = bestReplyGain;
  sideToMove = static_cast<int16_t>(3 - sideToMove);
}

void showThinking(int16_t column, int16_t row, int16_t score) {
  panelClearPrint("Hmm... ", THINKING_ROW);
  putSquareName(column, row);
  putLabelNumber("=  ", score);
}

void resetMoveChoiceState() {
  bestColumn = 0;
  bestRow = 0;
  bestScore = 0;
  candidateScore = 0;
  bestReplyGain = 0;
}
