#include "hosts/sdl/desktopHost.h"

#include <cstdio>

#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/speakerOutput.h"
#include "hosts/shared/mouseMap.h"
#include "hosts/shared/pcKeyboard.h"
#include "hosts/shared/realClock.h"

namespace desktop {

namespace {

constexpr int SCREEN_TEXT_CAPACITY = 80 * 25 * 4 + 26;

pc::Frame frame;
char screenText[SCREEN_TEXT_CAPACITY];

void copyScreenText() {
  pc::screenText(screenText, SCREEN_TEXT_CAPACITY);
  if (SDL_SetClipboardText(screenText) == 0) {
    std::printf("korvelan: the screen's text is on the clipboard\n");
  } else {
    std::fprintf(stderr, "korvelan: no clipboard (%s)\n", SDL_GetError());
  }
  std::fflush(stdout);
}

uint8_t modifiersOf(uint16_t mod) {
  uint8_t modifiers = 0;
  if ((mod & KMOD_SHIFT) != 0) modifiers |= hosts::MOD_SHIFT;
  if ((mod & KMOD_CTRL) != 0) modifiers |= hosts::MOD_CTRL;
  if ((mod & KMOD_ALT) != 0) modifiers |= hosts::MOD_ALT;
  if ((mod & KMOD_NUM) != 0) modifiers |= hosts::MOD_NUM_LOCK;
  if ((mod & KMOD_MODE) != 0) modifiers |= hosts::MOD_ALT_GR;
  return modifiers;
}

}  // namespace

uint16_t pointerButtons(uint32_t mask) {
  uint16_t buttons = 0;
  if ((mask & SDL_BUTTON_LMASK) != 0) buttons |= 1;
  if ((mask & SDL_BUTTON_RMASK) != 0) buttons |= 2;
  if ((mask & SDL_BUTTON_MMASK) != 0) buttons |= 4;
  return buttons;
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

bool DesktopHost::waitForWorld(int64_t until) {
  const int64_t left = until - hosts::realClock();
  if (left <= 0) return false;
  const int64_t milliseconds =
      (left + hosts::CLOCKS_PER_MILLISECOND - 1) / hosts::CLOCKS_PER_MILLISECOND;
  return SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)) != 0;
}

void DesktopHost::present() {
  // A new mode has a new pointer range: the mouse stays where the window has it.
  if (mouseSeen_ && pc::videoMode() != mouseMode_) mouse(mouseWindowX_, mouseWindowY_);
  if (pc::frameChanged()) pc::renderFrame(frame);
  showFrame(frame, windowDirty_);
  windowDirty_ = false;
}

void DesktopHost::checked(const hosts::Step& step, const std::string& difference) {
  if (difference.empty()) {
    std::fprintf(stderr, "korvelan: %s: the replay reached the recorded state\n",
                 replayName.c_str());
  } else {
    std::fprintf(stderr, "korvelan: %s: line %d: the program took another course (%s)\n",
                 replayName.c_str(), step.line, difference.c_str());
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
  // SDL's scancodes are the keys' USB usages; its key symbols below this mask
  // are the characters the layout gives.
  const SDL_Keycode sym = key.keysym.sym;
  const char32_t layoutCharacter = (sym & SDLK_SCANCODE_MASK) == 0 ? static_cast<char32_t>(sym) : 0;
  const uint8_t modifiers = modifiersOf(key.keysym.mod);
  const uint16_t usage = key.keysym.scancode < 0x100 ? key.keysym.scancode : 0;
  const hosts::KeyOutcome outcome = hosts::mapKey(usage, layoutCharacter, modifiers);
  noteNumLock((modifiers & hosts::MOD_NUM_LOCK) != 0);
  textWanted_ = outcome.takesText;
  textScanCode_ = outcome.scanCode;
  if (outcome.toMachine) enterKey(outcome.character, outcome.scanCode);
  if (key.repeat != 0 && outcome.host != hosts::HostKey::none) return;
  switch (outcome.host) {
    case hosts::HostKey::none:
      break;
    case hosts::HostKey::fullscreen:
      toggleFullscreen();
      break;
    case hosts::HostKey::screenshot:
      pc::renderFrame(frame);
      showFrame(frame, true);
      saveScreenshot();
      break;
    case hosts::HostKey::printScreen:
      copyScreenText();
      break;
    case hosts::HostKey::mute:
      std::printf("korvelan: sound %s\n", toggleMute() ? "off" : "on");
      std::fflush(stdout);
      break;
  }
}

void DesktopHost::text(const char* utf8) {
  if (!textWanted_ || (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0) return;
  textWanted_ = false;
  uint8_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int count = hosts::textToCodePage437(utf8, characters, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (int i = 0; i < count; ++i) enterKey(characters[i], textScanCode_);
}

void DesktopHost::mouse(int x, int y) {
  mouseSeen_ = true;
  mouseWindowX_ = x;
  mouseWindowY_ = y;
  const hosts::Rect picture = windowPicture();
  const bool inside = hosts::insidePicture(x, y, picture);
  if (inside != pointerHidden_) {
    SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
    pointerHidden_ = inside;
  }
  mouseMode_ = pc::videoMode();
  int16_t pointerX = 0;
  int16_t pointerY = 0;
  hosts::windowToPointer(x, y, picture, hosts::pointerSpace(mouseMode_), pointerX, pointerY);
  enterMouse(pointerX, pointerY, pointerButtons(buttons_));
}

}  // namespace desktop
