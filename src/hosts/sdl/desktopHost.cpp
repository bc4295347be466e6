#include "hosts/sdl/desktopHost.h"

#include <algorithm>
#include <cstdio>

#include "hosts/sdl/desktopFolders.h"
#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/speakerOutput.h"
#include "hosts/sdl/stopSignals.h"
#include "hosts/shared/files.h"
#include "hosts/shared/mouseMap.h"
#include "hosts/shared/realClock.h"

namespace desktop {

namespace {

pc::Frame frame;
char screenText[pc::SCREEN_TEXT_CAPACITY];

// What the window's keys did, where a player started from the desktop sees
// it (the title) and where one in a terminal does.
void tell(const std::string& notice, const std::string& line) {
  showNotice(notice);
  std::printf("korvelan: %s\n", line.c_str());
  std::fflush(stdout);
}

const char* fileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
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

// The first character of UTF-8 text; 0 for none or a broken sequence.
char32_t firstCharacter(const char* utf8) {
  if (*utf8 == 0) return 0;
  const char32_t c = hosts::nextCodePoint(utf8);
  return c == hosts::BROKEN_UTF8 ? 0 : c;
}

}  // namespace

bool typedOnThirdLevel(const char* utf8, char32_t layoutCharacter) {
  const char32_t typed = firstCharacter(utf8);
  if (typed == 0) return false;
  const char32_t upper =
      layoutCharacter >= 'a' && layoutCharacter <= 'z' ? layoutCharacter - 'a' + 'A' : 0;
  return typed != layoutCharacter && typed != upper;
}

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
  if (stopAsked()) throw pc::PowerOff{};
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!handle(event)) break;
  }
  if (rightAltPending_) rightAltKey();
  if (online != nullptr) online->pump(*this, waiting());
  keepNotice();
}

bool DesktopHost::waitForWorld(int64_t until) {
  const int64_t left = until - hosts::realClock();
  if (left <= 0) return false;
  int64_t milliseconds = (left + hosts::CLOCKS_PER_MILLISECOND - 1) / hosts::CLOCKS_PER_MILLISECOND;
  // A notice in the title goes at its time, however long the program waits.
  const int notice = keepNotice();
  if (notice >= 0) milliseconds = std::min<int64_t>(milliseconds, notice + 1);
  // A stop signal wakes no wait of SDL's; it is seen at the wait's end.
  return SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)) != 0 || stopAsked();
}

void DesktopHost::present() {
  if (pc::frameChanged()) pc::renderFrame(frame);
  showFrame(frame, windowDirty_);
  windowDirty_ = false;
}

hosts::Rect DesktopHost::picturePlace() {
  return windowPicture();
}

void DesktopHost::hideHostPointer(bool hidden) {
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

bool DesktopHost::handle(const SDL_Event& event) {
  // The text a key types comes as the next event, if at all.
  if (event.type != SDL_TEXTINPUT) {
    if (rightAltPending_) rightAltKey();
    keyJustPressed_ = false;
  }
  switch (event.type) {
    case SDL_QUIT:
      throw pc::PowerOff{};
    case SDL_KEYDOWN:
      keyDown(event.key);
      break;
    case SDL_KEYUP:
      keyUp(event.key);
      break;
    case SDL_TEXTINPUT:
      text(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      buttons_ = event.motion.state & ~ignoredButtons_;
      pointerAt(event.motion.x, event.motion.y, pointerButtons(buttons_));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint32_t button = SDL_BUTTON(event.button.button);
      if (event.type == SDL_MOUSEBUTTONUP) {
        buttons_ &= ~button;
        ignoredButtons_ &= ~button;
      } else if (hosts::insidePicture(event.button.x, event.button.y, windowPicture())) {
        buttons_ |= button;
      } else {
        // A press on the black bars beside the picture plays nowhere; the
        // pointer still goes to the picture's edge.
        ignoredButtons_ |= button;
      }
      pointerAt(event.button.x, event.button.y, pointerButtons(buttons_));
      // The driver's state is sampled: the program gets to look at this
      // button before the next change, however quick the click.
      return false;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        pointerLeft();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Alt may be let go in another window: the code typed so far is lost.
        altEntry_.forget();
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
  const uint16_t mod = key.keysym.mod;
  const uint8_t modifiers = modifiersOf(mod);
  const uint16_t usage = key.keysym.scancode < 0x100 ? key.keysym.scancode : 0;
  const hosts::KeyOutcome outcome = hosts::mapKey(usage, layoutCharacter, modifiers, true);
  noteNumLock((modifiers & hosts::MOD_NUM_LOCK) != 0);
  altEntry_.press(outcome, usage);
  // X11 and Wayland report AltGr as the right Alt key, and a layout whose
  // right Alt is a real Alt reports the same: only the text the key then types
  // tells the two apart, so the key waits for it.
  if ((mod & KMOD_RALT) != 0 && (mod & (KMOD_LALT | KMOD_CTRL)) == 0) {
    const uint8_t asThirdLevel = (modifiers & ~hosts::MOD_ALT) | hosts::MOD_ALT_GR;
    const hosts::KeyOutcome typed = hosts::mapKey(usage, layoutCharacter, asThirdLevel, true);
    if (typed.takesText) {
      rightAltPending_ = true;
      rightAltOutcome_ = outcome;
      rightAltCharacter_ = layoutCharacter;
      keyJustPressed_ = true;
      textWanted_ = true;
      textScanCode_ = typed.scanCode;
      return;
    }
  }
  keyJustPressed_ = true;
  textWanted_ = outcome.takesText;
  textScanCode_ = outcome.scanCode;
  if (outcome.toMachine) typeKey(outcome.character, outcome.scanCode);
  if (key.repeat != 0 && outcome.host != hosts::HostKey::none) return;
  switch (outcome.host) {
    case hosts::HostKey::none:
      break;
    case hosts::HostKey::fullscreen:
      if (!toggleFullscreen()) {
        showNotice("no fullscreen");
        std::fprintf(stderr, "korvelan: no fullscreen (%s)\n", SDL_GetError());
      } else if (windowSetup().fullscreen) {
        tell("fullscreen", "fullscreen");
      } else {
        tell("in a window", "back in a window");
      }
      break;
    case hosts::HostKey::screenshot:
      screenshot();
      break;
    case hosts::HostKey::printScreen:
      savePageText();
      break;
    case hosts::HostKey::mute: {
      const char* now = toggleMute() ? "sound off" : "sound on";
      tell(now, now);
      break;
    }
  }
}

void DesktopHost::keyUp(const SDL_KeyboardEvent& key) {
  if (key.keysym.scancode != SDL_SCANCODE_LALT && key.keysym.scancode != SDL_SCANCODE_RALT) return;
  const hosts::KeyOutcome entered = altEntry_.altReleased();
  if (entered.toMachine) typeKey(entered.character, entered.scanCode);
}

void DesktopHost::rightAltKey() {
  rightAltPending_ = false;
  textWanted_ = false;
  if (rightAltOutcome_.toMachine) typeKey(rightAltOutcome_.character, rightAltOutcome_.scanCode);
}

void DesktopHost::screenshot() {
  pc::renderFrame(frame);
  const std::vector<uint8_t> png = screenshotPng(frame);
  std::string path;
  std::string error;
  if (!hosts::writeNewFile(picturesFolder, newFileStem(), "png", png.data(), png.size(), path,
                           error)) {
    showNotice("no screenshot");
    std::fprintf(stderr, "korvelan: no screenshot (%s)\n", error.c_str());
    return;
  }
  tell("screenshot " + hosts::printable(fileNameOf(path)),
       "screenshot saved as " + hosts::printablePath(path));
}

// The PC's print-screen: the page's text on the clipboard and, since a
// clipboard without a manager empties when the program ends, in a file.
void DesktopHost::savePageText() {
  const int length = pc::screenText(screenText, pc::SCREEN_TEXT_CAPACITY);
  const bool onClipboard = SDL_SetClipboardText(screenText) == 0;
  if (!onClipboard) std::fprintf(stderr, "korvelan: no clipboard (%s)\n", SDL_GetError());
  std::string path;
  std::string error;
  if (!hosts::writeNewFile(picturesFolder, newFileStem(), "txt", screenText,
                           static_cast<size_t>(std::max(length, 0)), path, error)) {
    std::fprintf(stderr, "korvelan: the screen's text is not saved (%s)\n", error.c_str());
    if (onClipboard) tell("text on the clipboard", "the screen's text is on the clipboard");
    return;
  }
  tell("text in " + hosts::printable(fileNameOf(path)),
       std::string("the screen's text is ") + (onClipboard ? "on the clipboard and " : "") +
           "saved as " + hosts::printablePath(path));
}

void DesktopHost::text(const char* utf8) {
  uint8_t scanCode = textScanCode_;
  if (rightAltPending_) {
    if (!typedOnThirdLevel(utf8, rightAltCharacter_)) {
      rightAltKey();
      return;
    }
    rightAltPending_ = false;
  } else if (!keyJustPressed_) {
    // Text with no key press of its own (an input method, an on-screen
    // keyboard, a character the layout has no key for) is typed as it comes.
    scanCode = 0;
  } else if (!textWanted_ || (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) != 0) {
    keyJustPressed_ = false;
    return;
  }
  keyJustPressed_ = false;
  textWanted_ = false;
  uint8_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int count = hosts::textToCodePage437(utf8, characters, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (int i = 0; i < count; ++i) typeKey(characters[i], scanCode);
}

// The player's own key: in an online session, the host's to judge, or held
// to the seat's rules on the host's own machine.
void DesktopHost::typeKey(uint8_t character, uint8_t scanCode) {
  const hosts::KeyCode key{character, scanCode};
  if (online != nullptr && online->following()) return online->sendKey(key);
  if (online != nullptr && !online->admitted(hosts::kindOfKey(key))) return;
  enterKey(character, scanCode);
}

// A follower's check that the machine met differently is told to the host too.
void DesktopHost::waitsAt(int64_t clock) {
  if (online != nullptr && recorder != nullptr)
    online->tellReach(recorder->lastInputClock(), clock);
}

void DesktopHost::checked(const hosts::Step& step, const std::string& miss) {
  if (online != nullptr && online->following() && !miss.empty()) online->sendFault(step.line - 1);
  PacedHost::checked(step, miss);
}

bool DesktopHost::admitPointer(int16_t x, int16_t y, uint16_t buttons) {
  if (online == nullptr) return true;
  if (online->following()) {
    online->sendMouse(x, y, buttons);
    return false;
  }
  if (!online->admitted(hosts::kindOfMouse(x, y, buttons, heldButtons_))) return false;
  heldButtons_ = buttons;
  return true;
}

}  // namespace desktop
