// A check of the board's invariants during a game (after setUpBoard): the
// settings in range, the ring intact, only the four cell codes, blocked squares
// exactly where the pattern put them, square values as set up, and scores that
// agree with a recount.
#pragma once

// nullptr when the board is sound, else a description of the first fault found
// (valid until the next call).
const char* checkBoard();
