#include "devices/tunes.h"

#include "devices/retrace.h"
#include "devices/speaker.h"

void beep(int16_t pitch) {
  tone(pitch);
  speakerOn();
  waitRetrace();
  speakerOff();
}

void chime() {
  beep(500);
  beep(1000);
  beep(750);
}

// The gate stays open across the sweep, so the pitches follow without a gap.
void fanfare() {
  if (retraceAvailable == 0) {
    chime();
    return;
  }
  speakerOn();
  for (int16_t pitch = 50; pitch < 1500; pitch += 100) {
    tone(pitch);
    waitRetrace();
  }
  speakerOff();
}
