// The computer's move choice: greedy at play level 1, with a look at the
// opponent's best reply at level 2.
#pragma once

#include <cstdint>

constexpr int16_t NO_SCORE = -32000;

extern int16_t bestColumn;
extern int16_t bestRow;
extern int16_t bestScore;
extern int16_t candidateScore;
extern int16_t bestReplyGain;

void chooseComputerMove();
void showThinking(int16_t column, int16_t row, int16_t score);
// Everything of this module back to its power-on state.
void resetMoveChoiceState();
