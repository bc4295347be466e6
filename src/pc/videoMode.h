// The video modes the BIOS sets, by the mode numbers a program asks for them
// with; the game's video code and the hosts name them as the machine does.
#pragma once

namespace pc {

enum VideoMode : int { TEXT_MODE = 3, CGA_MODE = 6, EGA_MODE = 0x10 };

}  // namespace pc
