// A check of the board's invariants during a game (after setUpBoard): the
// settings in range, the ring intact, only the four cell codes, blocked squares
// exactly where the pattern put them, square values as set up, and scores that
// agree with a recount; and the point in the game where a checking run makes it.
#pragma once

// nullptr when the board is sound, else a description of the first fault found
// (valid until the next call).
const char* checkBoard();

// Set by a run that follows the board as the game goes (korvelan-headless
// --check-board and the fuzzer check it, the page tells a screen reader its
// moves); nullptr, and so never called, otherwise.
extern void (*boardChangeHook)();
// The game calls this after every set-up of a new game and every move played,
// with the board whole and the side to move set.
void boardChanged();
