// The machine as the hosts see it: power, the one time base, the world fed in
// (keys, mouse), the sounds and the frame taken out.
#pragma once

#include <cstdint>

namespace pc {

// The timer's input clock; every time in the machine is counted in its periods.
constexpr int64_t CLOCK_HZ = 1193182;
constexpr int64_t TICK_CLOCKS = 65536;      // one BIOS tick, about 18.2065 a second
constexpr int64_t TICKS_PER_DAY = 1573040;  // the BIOS count returns to 0 at midnight
constexpr int64_t FRAMES_PER_SECOND = 70;   // display retraces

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

int videoMode();  // 3, 6 or 0x10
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
// Writes at most `capacity` bytes including a terminating zero; returns the length.
int screenText(char* out, int capacity);

// Raw video memory of the current mode: mode 3 4000 bytes, mode 6 16384,
// mode 10h planes 0-3 of 28000 bytes each. Returns the number of bytes written.
int videoMemory(uint8_t* out, int capacity);

}  // namespace pc
