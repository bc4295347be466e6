// The display's vertical retrace, which paces every animation and the length
// of every tone: whether the adapter shows it, and the wait for its start.
#pragma once

#include <cstdint>

extern int16_t retraceAvailable;

void detectRetrace();
void waitRetrace();
// Everything of this module back to its power-on state.
void resetRetraceState();
