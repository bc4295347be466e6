// The program's entry and its outermost loop, from the notice to the end.
#pragma once

extern const char displayKindKeys[];  // "cev"

void askDisplayKind();
// The whole program; the hosts call it once the machine is switched on.
void runProgram();
// Every global of the game back to its power-on value, for a fresh run in the same process.
void resetProgramState();
