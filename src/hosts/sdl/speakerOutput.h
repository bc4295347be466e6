// The speaker through the sound card: the machine's speaker changes go to the
// synthesiser, which an audio thread plays a fixed short delay behind the
// machine's time.
#pragma once

#include "pc/host.h"

namespace desktop {

// Opens the sound device, silent until started. Without one the game plays on
// silently: one line on standard error says so and every later call does nothing.
void openSpeakerOutput();
// The sound starts, a fixed delay behind the machine's time on the real clock,
// at `volume` (0-100; 50 is the PC speaker's own loudness, 100 twice that).
void startSpeakerOutput(int volume);
void sendSpeakerEvent(const pc::SpeakerEvent& event);
// Sound off or on again; returns true when it is now off.
bool toggleMute();
void setMuted(bool off);
bool soundMuted();
void closeSpeakerOutput();

}  // namespace desktop
