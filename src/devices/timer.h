// Time and sound: the BIOS tick, the display retrace that paces everything,
// and the PC speaker.
#pragma once

#include <cstdint>

constexpr int32_t TONE_DIVIDEND = 1331000;

extern int16_t retraceAvailable;
extern uint16_t savedSpeakerPort;

int32_t tickCount();
void delayTicks(int16_t n);
void detectRetrace();
void waitRetrace();
void speakerOn();
void speakerOff();
void tone(int16_t pitch);
void beep(int16_t pitch);
void chime();
void fanfare();
// Everything of this module back to its power-on state.
void resetTimerState();
