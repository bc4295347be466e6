// The title menu between games, where the settings are changed.
#pragma once

void titleMenu();
void printSettingsLine();
void twinkleMenuFrame();
void wipeMenuArea();
