// The move rule with its three thresholds, legal-move counting and scoring.
#pragma once

#include <cstdint>

extern int16_t neighbourCounts[8];
extern int16_t moveGain;
extern int16_t whiteScore;
extern int16_t blackScore;

// How tryMove treats the board: a probe leaves cells as they were, a commit
// plays the move.
enum MoveMode : int16_t { PROBE = 0, COMMIT = 1 };

void countNeighbours(int index);
// 1 legal / 0 illegal.
int16_t tryMove(int16_t column, int16_t row, int16_t side, MoveMode commit);
int16_t countLegalMoves();
void computeScores();
// Everything of this module back to its power-on state.
void resetMoveRuleState();
