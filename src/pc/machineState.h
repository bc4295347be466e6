// The machine's insides shared between its parts: the attached host, the
// clock, the video memory and the bookkeeping of requests, polls and the
// picture. Only src/pc/ includes this.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace pc {

// What each kind of request costs, in clock periods (about 0.84 us each).
// These are the headless host's whole sense of elapsed time, so they are kept
// near what the real operations took on a PC of the time.
constexpr int64_t PORT_ACCESS_COST = 2;     // one IN or OUT over the bus
constexpr int64_t BIOS_DATA_READ_COST = 1;  // one byte of the BIOS data area
constexpr int64_t INTERRUPT_COST = 12;      // INT, the handler's entry and IRET
constexpr int64_t TELETYPE_COST = 40;       // INT 10h AH=0Eh drawing one character
constexpr int64_t SET_MODE_COST = 1200;     // INT 10h AH=00h clearing the whole screen

// The BIOS beep (BEL, a full type-ahead buffer): about 896 Hz for 1/8 s.
constexpr uint16_t BEEP_DIVISOR = 1331;
constexpr int64_t BEEP_CLOCKS = CLOCK_HZ / 8;

// Port 3DAh bit 3 is set for this long at the start of every frame (about 0.5 ms).
constexpr int64_t RETRACE_CLOCKS = 597;

constexpr int CGA_MEMORY_SIZE = 0x8000;
constexpr int CGA_ODD_BANK = 0x2000;
constexpr int EGA_PLANE_SIZE = 0x10000;

// Mode 6 keeps even pixel rows in the first bank, odd rows 2000h further on.
inline int cgaRowOffset(int y) {
  return (y & 1) * CGA_ODD_BANK + (y >> 1) * BYTES_PER_PIXEL_ROW;
}

extern Host* host;  // null until powerOn, and after resetMachineState
extern MachineConfig config;
extern int64_t machineClock;  // clock periods since power-on

extern uint8_t cgaMemory[CGA_MEMORY_SIZE];    // B800h: mode 3 text and the mode 6 bitmap
extern uint8_t egaPlanes[4][EGA_PLANE_SIZE];  // A000h, one array per plane
extern uint8_t mapMask;                       // sequencer register 2: planes a write reaches
extern uint8_t sequencerIndex;

extern VideoMode mode;
extern int cursorColumn;  // BIOS cursor of page 0, 0-based
extern int cursorRow;

// Something visible changed since the last renderFrame (the blink phases are
// compared separately, as they change with time alone).
extern bool pictureChanged;

// Kinds of polling request, each remembering what it last returned.
enum PollKind {
  POLL_RETRACE,
  POLL_TICK_BYTE_0,  // 0040:006Ch to 006Fh, one kind per byte
  POLL_TICK_BYTE_1,
  POLL_TICK_BYTE_2,
  POLL_TICK_BYTE_3,
  POLL_KEYBOARD,
  POLL_MOUSE,
  POLL_KINDS
};

// Every request goes to the host first; a host that powers the machine off
// throws from here before the request has changed anything.
void request(int64_t cost);
// The request just made was not a poll: the program is doing something, so it is not idle.
void busy();
void busyRequest(int64_t cost);  // request, then busy
// Records what a poll returned; after enough polls in a row that saw nothing
// change, lets the host idle until the next change.
void polled(PollKind kind, uint64_t value);
// A write to video memory: not a request, but the program is busy drawing.
void videoWritten(bool visible);

bool inRetrace(int64_t at);
uint32_t tickCountAt(int64_t at);

// Speaker: what port 61h, the timer and the BIOS beep make of it.
uint8_t speakerPortValue();
void writeSpeakerPort(uint8_t value);
void writeTimerCommand(uint8_t value);
void writeTimer2Data(uint8_t value);
void startBeep();
// Ends a BIOS beep whose time is up, stamping its event with its end time.
void settleBeep();
bool beepRunning();
int64_t beepEnd();

// Interrupt services.
void videoBios();
void dosService();
void mouseDriver();

// Mouse state the frame needs.
bool pointerShown();  // counter 0, driver present, graphics mode
int pointerX();       // clipped to the mode's pixels
int pointerY();

// The arrow's 16 x 16 masks, bit 15 the leftmost pixel.
extern const uint16_t POINTER_SCREEN_MASK[16];
extern const uint16_t POINTER_CURSOR_MASK[16];

// Power-on values of each part.
void resetTimeBase();
void resetMemory();
void resetVideoBios();
void resetKeyboard();
void resetMouse();
void resetSpeaker();
void resetFrame();

}  // namespace pc
