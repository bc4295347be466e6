// One computer move on screen: search, play, flash with rising tones, report.
#pragma once

// The verdict belongs to the status panel, which sits above the computer in
// the layering; the program flow points this at showResult before any game.
extern void (*announceResult)();

void computerTurn();
// Everything of this module back to its power-on state (no verdict hook).
void resetComputerTurnState();
