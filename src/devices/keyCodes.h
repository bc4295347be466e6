// The key codes the screens act on, as pollKey gives them. An ordinary key
// gives its character code; an extended key comes as 0 and then its scan
// code, and as 0 reads as no key the scan code stands for the key: F1 and ";"
// are therefore one command.
#pragma once

#include <cstdint>

constexpr uint16_t NO_KEY = 0;
constexpr uint16_t KEY_CTRL_C = 3;
constexpr uint16_t KEY_BACKSPACE = 8;
constexpr uint16_t KEY_CR = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_SPACE = 32;
constexpr uint16_t KEY_F1 = 59;
constexpr uint16_t KEY_F2 = 60;
constexpr uint16_t KEY_F3 = 61;
constexpr uint16_t KEY_F4 = 62;
constexpr uint16_t KEY_F5 = 63;
constexpr uint16_t KEY_F6 = 64;
constexpr uint16_t KEY_F9 = 67;
constexpr uint16_t KEY_F10 = 68;
