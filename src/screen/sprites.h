// The six sprite sets, constant data generated from the pixel art in data/.
#pragma once

#include <cstdint>

extern const uint8_t EGA_LARGE_SPRITES[5 * 912];
extern const uint8_t EGA_SMALL_SPRITES[5 * 216];
extern const uint8_t CGA_LARGE_SPRITES[5 * 132];
extern const uint8_t CGA_SMALL_SPRITES[5 * 30];
extern const uint8_t EGA_MENU_SPRITES[4 * 216];
extern const uint8_t CGA_MENU_SPRITES[4 * 30];
