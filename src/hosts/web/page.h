// What the program and its web page say to each other: the page's events as
// the host takes them, and the page's functions the host calls (the page's
// script library provides them). The PAGE_ numbers are written only here: the
// build hands them to the page's script as korvelan-protocol.js
// (pageProtocol.cmake).
#pragma once

#include <cstdint>

namespace web {

// An event is a few numbers, and for a key its KeyboardEvent.code.
constexpr int PAGE_EVENT_INTS = 5;
constexpr int PAGE_CODE_CAPACITY = 32;

// event[0]: what happened.
enum PageEvent : int {
  PAGE_KEY = 1,      // [1] the character the key types (0 none), [2] modifiers, [3] 1 for a repeat
  PAGE_POINTER = 2,  // [1], [2] canvas pixel, [3] buttons (1 left, 2 right, 4 middle),
                     // [4] 1 when a button changed
  PAGE_CANVAS_SIZE = 3,     // [1], [2] the canvas's size in its own pixels, [3] 1 when
                            // the page scales the machine's frame itself (on the GPU)
  PAGE_SAVE_RECORDING = 4,  // the player asked for the session's recording
  PAGE_KEY_UP = 5,          // a key let go; [1] 1 when the page lost the keyboard instead
  PAGE_READ_BOARD = 6,      // the player asked to hear the whole board
  PAGE_TEXT = 7,            // [1] a character typed in the page's text field
  PAGE_HOSTING = 8,         // [1] 1: an online session streams this machine, 0: no more
  PAGE_PLAY_ALONE = 9,      // a guest or watcher stops following the stream
};

// The canvas's pixels at most, and its longest side: beyond them the browser
// scales the canvas up and the program's picture stays a sane size.
constexpr int PAGE_MAX_CANVAS_PIXELS = 4096 * 4096;
constexpr int PAGE_MAX_CANVAS_SIDE = 8192;

// A room's capabilities and its id as links write them: base64url letters,
// as many as the random bytes the page's host makes a room id of take.
constexpr int PAGE_ID_LETTERS = 22;
constexpr int PAGE_ID_BYTES = 16;

// Modifier bits of a key event.
constexpr int PAGE_SHIFT = 1;
constexpr int PAGE_CTRL = 2;
constexpr int PAGE_ALT = 4;
constexpr int PAGE_NUM_LOCK = 8;
constexpr int PAGE_ALT_GRAPH = 16;

// How the page lays out a frame it scales itself (korvelan_showFrame).
struct FramePlace {
  int frameWidth, frameHeight;
  int fromRow, rowCount;
  int x, y, w, h;            // the picture on the canvas
  int preScaleX, preScaleY;  // the whole enlargement before the smooth scale
  int ax, ay, aw, ah;        // the part of the picture that is new
};

}  // namespace web

extern "C" {
// The next event's `eventInts` numbers into `event` and its code into `code`;
// 0 when none is waiting.
int korvelan_takeEvent(int* event, int eventInts, char* code, int codeCapacity);
// Yields to the browser for `milliseconds` or until an event arrives; 1 when one did.
int korvelan_wait(int milliseconds);
// A new picture: `rows` (red, green, blue, alpha bytes) of `w` x `h` pixels at
// (x, y) of the canvas, of which `partCount` parts are new, each four numbers
// of `parts`: where it lies in the picture (left, top) and its width and height.
void korvelan_showPicture(const uint32_t* rows, int x, int y, int w, int h, const int* parts,
                          int partCount);
// Where the page scales the frame itself: the machine's frame as `rows`
// (red, green, blue, alpha bytes, `place->frameWidth` to a row), of which the
// rows from `place->fromRow` on, `place->rowCount` of them, are new; the
// picture lies on the canvas and is scaled as `place` says.
void korvelan_showFrame(const uint32_t* rows, const web::FramePlace* place);
// 1 while the last picture handed over has not reached the screen yet; the
// page then ends the program's next wait (korvelan_wait gives 1) once it has.
int korvelan_pictureWaiting();
void korvelan_hidePointer(int hidden);
// The screen's text has changed to `utf8`.
void korvelan_showText(const char* utf8);
// Something for a screen reader to say, once.
void korvelan_announce(const char* utf8);
// The screen's text onto the clipboard.
void korvelan_copyText();
// Sound off, or on again.
void korvelan_toggleSound();
// The speaker sounds again after the page's audio rested.
void korvelan_wakeSound();
// The recording at `path` is complete; `error` is null unless it failed.
void korvelan_recordingSaved(const char* path, const char* error);
// The machine is on and its clock runs.
void korvelan_started();
// The program has ended.
void korvelan_ended();
// The session left last time has been played again up to where it was.
void korvelan_caughtUp();

// Online sessions.
// What the page opened: 0 a game of its own, 1 the player link, 2 the watch link.
int korvelan_onlineRole();
// Yields to the browser until a line of the stream is there to take.
void korvelan_awaitStream();
// The next line of the stream followed (or the host's word of its reach, in
// its order among them), or of a guest's input requests, into `line` (at most
// `capacity` bytes with its zero); 0 when none is waiting.
int korvelan_takeStreamLine(char* line, int capacity);
int korvelan_takeGuestInput(char* request, int capacity);
// A line the recorder wrote, for the stream when hosting.
void korvelan_streamLine(const char* line);
// The hosting machine has reached a moment with every line before it streamed
// ("reach @CLOCK"), for its followers.
void korvelan_tellReach(const char* message);
// A guest's own key or click for the host ("key NAME", "mouse X Y B").
void korvelan_sendInput(const char* request);
// The check on stream line `index` was met (`difference` empty) or not.
void korvelan_checked(int index, const char* difference);
// The followed stream has ended (the host's end, or the player's choice):
// the player plays on alone.
void korvelan_streamEnded();
}
