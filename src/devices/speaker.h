// The PC speaker: its gate at port 61h and the pitch of timer channel 2.
#pragma once

#include <cstdint>

// A pitch p drives the timer with the divisor TONE_DIVIDEND / p.
constexpr int32_t TONE_DIVIDEND = 1331000;

extern uint16_t savedSpeakerPort;

void speakerOn();
void speakerOff();
void tone(int16_t pitch);
// Everything of this module back to its power-on state.
void resetSpeakerState();
