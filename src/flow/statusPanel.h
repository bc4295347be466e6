// The side panel of a game and the verdict at its end.
#pragma once

void drawStatusPanel();
void showResult();
