// The move rule with its three thresholds, legal-move counting and scoring.
#pragma once

#include <cstdint>

extern int16_t neighbourCounts[8];
extern int16_t moveGain;
extern int16_t whiteScore;
extern int16_t blackScore;

void countNeighbours(int index);
// 1 legal / 0 illegal; commit 1 plays the move, 0 probes it and leaves cells as they were.
int16_t tryMove(int16_t column, int16_t row, int16_t side, int16_t commit);
int16_t countLegalMoves();
void computeScores();
// Everything of this module back to its power-on state.
void resetMoveRuleState();
