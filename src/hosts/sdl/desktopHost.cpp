#include "hosts/sdl/desktopHost.h"

#include <algorithm>
#include <cstdio>

#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/keyMap.h"
#include "hosts/sdl/mouseMap.h"
#include "hosts/sdl/realClock.h"
#include "hosts/sdl/speakerOutput.h"

namespace desktop {

namespace {

// Events are looked at whenever this much real time has passed, so a key
// reaches the program's next poll even while it computes.
constexpr int64_t PUMP_INTERVAL = CLOCKS_PER_MILLISECOND;
// How far the machine may fall behind the real clock while drawing and
// oversleeping are kept out of its time. A wake-up later than this is not made
// up for: the machine's time simply jumps on, as after the process was stopped.
constexpr int64_t MAX_LAG = 12 * CLOCKS_PER_MILLISECOND;
constexpr int SCREEN_TEXT_CAPACITY = 80 * 25 * 4 + 26;

pc::Frame frame;
char screenText[SCREEN_TEXT_CAPACITY];

// The machine's frames: frame n starts at floor(n * CLOCK_HZ / 70), and the
// frame running at a time is the last one started by then.
int64_t frameOf(int64_t clock) {
  return (pc::FRAMES_PER_SECOND * (clock + 1) - 1) / pc::CLOCK_HZ;
}

int64_t frameStartOf(int64_t frameNumber) {
  return frameNumber * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
}

void copyScreenText() {
  pc::screenText(screenText, SCREEN_TEXT_CAPACITY);
  if (SDL_SetClipboardText(screenText) == 0) {
    std::printf("korvelan: the screen's text is on the clipboard\n");
  } else {
    std::fprintf(stderr, "korvelan: no clipboard (%s)\n", SDL_GetError());
  }
  std::fflush(stdout);
}

}  // namespace

void DesktopHost::start() {
  lag_ = 0;
  nextPump_ = realClock();
  presentedFrame_ = -1;
}

void DesktopHost::setMachineTime(int64_t real) {
  pc::setNow(real - lag_);
}

void DesktopHost::request(int64_t) {
  const int64_t real = realClock();
  setMachineTime(real);
  if (real >= nextPump_) {
    nextPump_ = real + PUMP_INTERVAL;
    pumpEvents();
  }
  presentIfDue(pc::now());
}

void DesktopHost::idle(int64_t clock) {
  pumpEvents();
  for (;;) {
    int64_t real = realClock();
    if (real - lag_ >= clock) {
      setMachineTime(real);
      break;
    }
    // A changed picture waiting for its retrace wakes us up there first.
    int64_t wakeAt = clock;
    if (pc::frameChanged() || windowDirty_) {
      wakeAt = std::min(wakeAt, frameStartOf(frameOf(real - lag_) + 1));
    }
    const int64_t milliseconds =
        (wakeAt - real + CLOCKS_PER_MILLISECOND - 1) / CLOCKS_PER_MILLISECOND;
    SDL_Event event;
    if (milliseconds > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds)) != 0) {
      if (handle(event)) pumpEvents();
      setMachineTime(realClock());
      presentIfDue(pc::now());
      return;  // something arrived: the program looks at once
    }
    if (realClock() < wakeAt) continue;  // woke early
    // The picture of the new frame goes out before the program sees its
    // retrace; the machine's time then starts exactly at `clock`, the time the
    // drawing and the oversleep took being left out.
    presentIfDue(wakeAt);
    if (wakeAt == clock) {
      const int64_t over = realClock() - clock;
      lag_ = over <= MAX_LAG ? over : 0;
      setMachineTime(realClock());
      break;
    }
  }
  nextPump_ = realClock() + PUMP_INTERVAL;
}

void DesktopHost::speaker(const pc::SpeakerEvent& event) {
  sendSpeakerEvent(event);
}

void DesktopHost::pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!handle(event)) break;
  }
}

bool DesktopHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::PowerOff{};
    case SDL_KEYDOWN:
      keyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      text(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      buttons_ = event.motion.state;
      mouse(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        buttons_ |= SDL_BUTTON(event.button.button);
      } else {
        buttons_ &= ~SDL_BUTTON(event.button.button);
      }
      mouse(event.button.x, event.button.y);
      // The driver's state is sampled: the program gets to look at this
      // button before the next change, however quick the click.
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        if (pointerHidden_) SDL_ShowCursor(SDL_ENABLE);
        pointerHidden_ = false;
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        throw pc::PowerOff{};
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN ||
                 event.window.event == SDL_WINDOWEVENT_RESTORED) {
        windowDirty_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      windowDirty_ = true;
      break;
    default:
      break;
  }
  return true;
}

void DesktopHost::keyDown(const SDL_KeyboardEvent& key) {
  const KeyOutcome outcome = mapKey(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  textWanted_ = outcome.takesText;
  textScanCode_ = outcome.scanCode;
  if (outcome.toMachine) pc::pressKey(outcome.character, outcome.scanCode);
  if (key.repeat != 0 && outcome.host != HostKey::none) return;
  switch (outcome.host) {
    case HostKey::none:
      break;
    case HostKey::fullscreen:
      toggleFullscreen();
      break;
    case HostKey::screenshot:
      pc::renderFrame(frame);
      showFrame(frame, true);
      saveScreenshot();
      break;
    case HostKey::printScreen:
      copyScreenText();
      break;
    case HostKey::mute:
      std::printf("korvelan: sound %s\n", toggleMute() ? "off" : "on");
      std::fflush(stdout);
      break;
  }
}

void DesktopHost::text(const char* utf8) {
  if (!textWanted_ || (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0) return;
  textWanted_ = false;
  uint8_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int count = textToCodePage437(utf8, characters, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (int i = 0; i < count; ++i) pc::pressKey(characters[i], textScanCode_);
}

void DesktopHost::mouse(int x, int y) {
  mouseSeen_ = true;
  mouseWindowX_ = x;
  mouseWindowY_ = y;
  const Rect picture = windowPicture();
  const bool inside = insidePicture(x, y, picture);
  if (inside != pointerHidden_) {
    SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
    pointerHidden_ = inside;
  }
  mouseMode_ = pc::videoMode();
  int16_t pointerX = 0;
  int16_t pointerY = 0;
  windowToPointer(x, y, picture, pointerSpace(mouseMode_), pointerX, pointerY);
  pc::setMouse(pointerX, pointerY, pointerButtons(buttons_));
}

void DesktopHost::presentIfDue(int64_t clock) {
  const int64_t current = frameOf(clock);
  if (current == presentedFrame_) return;
  presentedFrame_ = current;
  // A new mode has a new pointer range: the mouse stays where the window has it.
  if (mouseSeen_ && pc::videoMode() != mouseMode_) mouse(mouseWindowX_, mouseWindowY_);
  const bool changed = pc::frameChanged();
  if (!changed && !windowDirty_) return;
  const int64_t start = realClock();
  if (changed) pc::renderFrame(frame);
  showFrame(frame, windowDirty_);
  windowDirty_ = false;
  // Drawing is the host's business: the machine does not see the time it took.
  lag_ = std::min(lag_ + realClock() - start, MAX_LAG);
}

}  // namespace desktop
