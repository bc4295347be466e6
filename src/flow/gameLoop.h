// One game: set-up, the passes of the game loop, and the legal-move display.
#pragma once

#include <cstdint>

extern int16_t commandCode;
extern int16_t commandIndex;
extern int32_t blinkPhase;

void playGame();
int16_t showLegalMoves();

// The game loop's globals back to their power-on values.
void resetGameLoopState();
