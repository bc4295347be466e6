// One computer move on screen: search, play, flash with rising tones, report.
#pragma once

void computerTurn();
