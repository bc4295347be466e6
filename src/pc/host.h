// The machine as the hosts see it: power, the one time base, the world fed in
// (keys, mouse), the sounds and the frame taken out.
#pragma once

#include <cstdint>

#include "pc/videoMode.h"

namespace pc {

// The timer's input clock; every time in the machine is counted in its periods.
constexpr int64_t CLOCK_HZ = 1193182;
constexpr int64_t TICK_CLOCKS = 65536;      // one BIOS tick, about 18.2065 a second
constexpr int64_t TICKS_PER_DAY = 1573040;  // the BIOS count returns to 0 at midnight
constexpr int64_t FRAMES_PER_SECOND = 70;   // display retraces

// The text screen and the parts of video memory that are shown.
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int BYTES_PER_PIXEL_ROW = 80;                          // modes 6 and 10h
constexpr int TEXT_SCREEN_BYTES = TEXT_COLUMNS * TEXT_ROWS * 2;  // character and attribute
constexpr int CGA_SCREEN_BYTES = 0x4000;                         // both banks
constexpr int EGA_SCREEN_BYTES = BYTES_PER_PIXEL_ROW * 350;      // a plane
constexpr int VIDEO_MEMORY_CAPACITY = 4 * EGA_SCREEN_BYTES;      // the largest videoMemory

// Room for screenText in any mode: every cell reads as one character of the
// Basic Multilingual Plane (a code page 437 glyph or the light shade of a cell
// that is none), at most 3 bytes of UTF-8; a newline between rows; the zero.
constexpr int MAX_CELL_TEXT_BYTES = 3;
constexpr int SCREEN_TEXT_CAPACITY =
    TEXT_COLUMNS * TEXT_ROWS * MAX_CELL_TEXT_BYTES + (TEXT_ROWS - 1) + 1;

// The mouse driver's range: 640 across in every mode; 200 down in text mode
// and mode 6, 350 in mode 10h.
constexpr int POINTER_RANGE_WIDTH = 640;
constexpr int pointerRangeHeight(VideoMode mode) {
  return mode == EGA_MODE ? 350 : 200;
}

struct MachineConfig {
  int64_t timeOfDayClocks = 0;  // time of day at power-on, in clock periods since midnight
  bool retracePresent = true;   // false: port 3DAh bit 3 never changes
  bool mousePresent = true;     // false: no mouse driver is loaded
};

struct SpeakerEvent {
  int64_t clock;     // when the change happened
  uint16_t divisor;  // timer channel 2 divisor in force
  bool on;           // sounding after the change
};

// What the machine asks of the host that runs it.
class Host {
 public:
  virtual ~Host() = default;
  // The program made a request costing `clocks` of machine time (the headless
  // host advances its clock by that much; the desktop host reads the real clock).
  // A host powers the machine off by throwing PowerOff from here or from idle().
  virtual void request(int64_t clocks) = 0;
  // The program is polling and nothing it can see changes before `clock`
  // (a retrace edge, a tick): the host may let time pass until then, or until
  // something of its own arrives (a key, the mouse, a script line).
  virtual void idle(int64_t clock) = 0;
  // The speaker changed.
  virtual void speaker(const SpeakerEvent& event) = 0;
};

// Thrown through the program to unwind it when the machine is switched off.
struct PowerOff {};

// Switches the machine on in its power-on state (all memory, registers and
// devices reset) and attaches the host.
void powerOn(Host& host, const MachineConfig& config);
// The power-on state with no host attached: requests then cost nothing and
// time stands still until the next powerOn.
void resetMachineState();
int64_t now();
// The display's frames: frame n starts at floor(n * CLOCK_HZ / 70), with its
// retrace; the frame running at a time is the last one started by then.
int64_t frameNumber(int64_t at);
int64_t frameStart(int64_t frame);
// Moves the time base forward (never backwards).
void setNow(int64_t clock);

// The BIOS keyboard: a key with its character and scan code into the 15-key
// type-ahead buffer; a key that does not fit is dropped with a short beep.
void pressKey(uint8_t character, uint8_t scanCode);
// The mouse driver's view of the mouse: position in the current mode's pixels
// and the button bits (1 left, 2 right, 4 middle).
void setMouse(int16_t x, int16_t y, uint16_t buttons);
// How many times the program has asked the mouse driver for the position and
// buttons since power-on.
uint32_t mouseReads();

VideoMode videoMode();
uint32_t speakerEventCount();

// The displayed picture: indices into the 16-colour palette, pointer and text
// cursor included.
struct Frame {
  int width = 0;   // 720, 640 or 640
  int height = 0;  // 400, 200 or 350
  uint8_t pixels[720 * 400] = {};
};
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb PALETTE[16];

// True when the picture differs from the one last rendered (video memory,
// mode, pointer, or the text cursor's blink).
bool frameChanged();
void renderFrame(Frame& frame);

// The 80 x 25 screen as UTF-8 text as the eye reads it, rows separated by
// newlines; in graphics modes each cell is matched against the font's glyphs.
// Writes at most `capacity` bytes including a terminating zero (all of it fits
// in SCREEN_TEXT_CAPACITY); returns the length.
int screenText(char* out, int capacity);

// Raw video memory of the current mode: mode 3 TEXT_SCREEN_BYTES, mode 6
// CGA_SCREEN_BYTES, mode 10h planes 0-3 of EGA_SCREEN_BYTES each. Returns the
// number of bytes written.
int videoMemory(uint8_t* out, int capacity);

}  // namespace pc
