// Video modes and every piece of text the program puts on the screen.
#pragma once

#include <cstdint>

#include "pc/videoMode.h"

constexpr int PANEL_COLUMN = 60;
constexpr int16_t PANEL_REPORT_ROW = 5;  // the computer's reports and the F1 prompt

// The display the player named at start; every screen tells CGA from the
// other two, which behave alike.
enum DisplayKind : int16_t { DISPLAY_CGA = 0, DISPLAY_EGA = 1, DISPLAY_VGA = 2 };
extern int16_t displayKind;
extern uint8_t textColour;
extern uint16_t videoBase;  // segment of graphics memory: B800h or A000h

void setVideoMode(pc::VideoMode mode);
void enterGraphicsMode();
void selectTextColour(int16_t colour);
void paintTextAttributes(uint8_t attribute, int16_t row);
void setTextCursor(int16_t column, int16_t row);
void putChar(uint8_t character);
void putString(const char* text);
void putNumber(int16_t value);
void putLabelNumber(const char* label, int16_t value);
void panelPrint(const char* text, int16_t row);
void panelClearPrint(const char* text, int16_t row);
void putSquareName(int16_t column, int16_t row);
// Everything of this module back to its power-on state.
void resetVideoState();
