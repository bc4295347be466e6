// The input layer: polled keys with the command-key table and its cursor
// directions, and the mouse driver calls.
#pragma once

#include <cstdint>

extern const char commandKeys[];       // "12346789OPQKMGHIxwbekgai;<=>?CD" CR ESC
extern const char cursorEnableKeys[];  // "wbek" CR
extern const int16_t columnSteps[8];
extern const int16_t rowSteps[8];

extern uint16_t lastKey;
extern int16_t mouseButtons;
extern int16_t mouseX;
extern int16_t mouseY;

uint16_t pollKey();
int16_t indexOfChar(const char* text, uint16_t code);
void mouseRead();
void mouseShow();
void mouseHide();
// Everything of this module back to its power-on state.
void resetInputState();
