#include "hosts/web/webHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "hosts/shared/narrator.h"
#include "hosts/shared/pcKeyboard.h"
#include "hosts/shared/pictureLayout.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/sharpScaler.h"
#include "hosts/web/page.h"
#include "hosts/web/webSound.h"
#include "rules/boardCheck.h"

namespace web {

namespace {

// The screen's text is read again at most this often while the picture changes:
// soon enough for a screen reader, rarely enough to cost nothing.
constexpr int64_t TEXT_INTERVAL = 400 * hosts::CLOCKS_PER_MILLISECOND;
// A picture's changed parts at most, each sent on its own; more are sent as
// one part around them all.
constexpr int MAX_CHANGED_AREAS = 8;
// The page holds its canvas to the picture's own limits.
static_assert(PAGE_MAX_CANVAS_SIDE == hosts::MAX_SCALED_SIDE);

pc::Frame frames[2];
int shown = 0;  // the frame last rendered
bool framesValid = false;
hosts::Rect picture;
int pictureFrameWidth = 0;
int pictureFrameHeight = 0;
hosts::PreScale pictureScale;
std::vector<uint32_t> pictureRows;
// The frame in the canvas's colours, for a page that scales it itself.
std::vector<uint32_t> frameRows;
char screenText[pc::SCREEN_TEXT_CAPACITY];
char lastScreenText[pc::SCREEN_TEXT_CAPACITY];

// The canvas takes bytes in the order red, green, blue, alpha: a palette with
// red and blue changed round makes the scaler's 0xAARRGGBB words just that.
pc::Rgb canvasPalette[16];

// What a screen reader hears; the page shows it in screen reader mode.
hosts::Narrator narrator;

void followBoard() {
  narrator.boardChanged();
}

void makeCanvasPalette() {
  for (int i = 0; i < 16; ++i)
    canvasPalette[i] = {pc::PALETTE[i].b, pc::PALETTE[i].g, pc::PALETTE[i].r};
}

uint8_t modifiersOf(const int* event) {
  uint8_t modifiers = 0;
  if ((event[2] & PAGE_SHIFT) != 0) modifiers |= hosts::MOD_SHIFT;
  if ((event[2] & PAGE_CTRL) != 0) modifiers |= hosts::MOD_CTRL;
  if ((event[2] & PAGE_ALT) != 0) modifiers |= hosts::MOD_ALT;
  if ((event[2] & PAGE_NUM_LOCK) != 0) modifiers |= hosts::MOD_NUM_LOCK;
  if ((event[2] & PAGE_ALT_GRAPH) != 0) modifiers |= hosts::MOD_ALT_GR;
  return modifiers;
}

}  // namespace

WebHost::WebHost() {
  boardChangeHook = followBoard;
}

void WebHost::speaker(const pc::SpeakerEvent& event) {
  // A hurried replay is silent: its tones would all sound at once.
  if (!hurrying()) sendSpeakerEvent(event);
}

void WebHost::breathe() {
  korvelan_wait(0);
  pumpEvents();
}

void WebHost::caughtUp() {
  narrator.startAfresh();
  canvasDirty_ = true;
  textPending_ = true;
  nextTextRead_ = 0;
  korvelan_caughtUp();
}

void WebHost::pumpEvents() {
  int event[PAGE_EVENT_INTS];
  char code[PAGE_CODE_CAPACITY];
  if (following_) takeStream();
  if (hosting_ && waiting()) takeGuestInputs();
  while (korvelan_takeEvent(event, PAGE_EVENT_INTS, code, PAGE_CODE_CAPACITY) != 0) {
    if (!handle(event, code)) break;
  }
}

bool WebHost::waitForWorld(int64_t until) {
  // The text is read at the first wait once it is due. No wait ends early for
  // it: the next tick of the clock, which ends every wait, is never more than
  // 55 ms away, and a wake-up of the program costs the browser more than that
  // delay costs a screen reader.
  if (hosts::realClock() >= nextTextRead_) {
    if (textPending_) {
      readScreenText();
    } else {
      narrator.textSettled();
    }
  }
  announce();
  const int64_t left = until - hosts::realClock();
  if (left <= 0) return false;
  const int64_t milliseconds =
      (left + hosts::CLOCKS_PER_MILLISECOND - 1) / hosts::CLOCKS_PER_MILLISECOND;
  return korvelan_wait(static_cast<int>(milliseconds)) != 0;
}

bool WebHost::displayReady() {
  return korvelan_pictureWaiting() == 0;
}

void WebHost::present() {
  narrator.frameShown();
  announce();
  if (canvasWidth_ <= 0 || canvasHeight_ <= 0) return;
  if (!framesValid) makeCanvasPalette();
  const bool changed = pc::frameChanged() || !framesValid;
  if (changed) {
    shown = 1 - shown;
    pc::renderFrame(frames[shown]);
    textPending_ = true;
  }
  const pc::Frame& frame = frames[shown];
  const hosts::Rect wanted = hosts::pictureRect(canvasWidth_, canvasHeight_);
  // The whole picture on a new canvas, in a new mode or at first; else only
  // what changed since the frame before, which was drawn at this same scale.
  const bool whole = canvasDirty_ || !framesValid || frame.width != pictureFrameWidth ||
                     frame.height != pictureFrameHeight || wanted.w != picture.w ||
                     wanted.h != picture.h;
  picture = wanted;
  hosts::Rect area{0, 0, picture.w, picture.h};
  // The frame's rows that changed, for a page that scales the frame itself.
  int fromRow = 0;
  int rowCount = frame.height;
  hosts::Rect parts[MAX_CHANGED_AREAS];
  int partCount = 0;
  if (whole) {
    pictureFrameWidth = frame.width;
    pictureFrameHeight = frame.height;
    pictureScale = hosts::preScale(frame.width, frame.height, picture, hosts::MAX_SCALED_SIDE);
    // The scaler's taps also tell which part of the picture a changed frame
    // area touches, where the page scales the frame itself.
    hosts::prepareSharpScale(frame.width, frame.height, picture.w, picture.h, pictureScale.x,
                             pictureScale.y);
    if (!framesScaledByPage_) {
      pictureRows.assign(static_cast<size_t>(picture.w) * picture.h, 0);
      hosts::sharpScale(frame, canvasPalette, pictureRows.data(), picture.w * 4);
    }
  } else {
    partCount = hosts::changedAreas(frame, frames[1 - shown], parts, MAX_CHANGED_AREAS);
    if (partCount == 0) return;
  }
  framesValid = true;
  canvasDirty_ = false;
  if (framesScaledByPage_) {
    // The page that scales the frame itself gets the area around them all.
    if (!whole) {
      hosts::Rect bounds = parts[0];
      for (int i = 1; i < partCount; ++i) {
        const int right = std::max(bounds.x + bounds.w, parts[i].x + parts[i].w);
        const int bottom = std::max(bounds.y + bounds.h, parts[i].y + parts[i].h);
        bounds.x = std::min(bounds.x, parts[i].x);
        bounds.y = std::min(bounds.y, parts[i].y);
        bounds.w = right - bounds.x;
        bounds.h = bottom - bounds.y;
      }
      area = hosts::pictureArea(bounds);
      fromRow = bounds.y;
      rowCount = bounds.h;
    }
    showFrameRows(frame, fromRow, rowCount, area);
    return;
  }
  // Each changed part on its own: only they are scaled again, and a software
  // compositor copies only the parts of the canvas they lie on.
  int places[4 * MAX_CHANGED_AREAS] = {area.x, area.y, area.w, area.h};
  for (int i = 0; i < partCount; ++i) {
    const hosts::Rect part = hosts::pictureArea(parts[i]);
    hosts::sharpScale(frame, canvasPalette, pictureRows.data(), picture.w * 4, part);
    places[4 * i] = part.x;
    places[4 * i + 1] = part.y;
    places[4 * i + 2] = part.w;
    places[4 * i + 3] = part.h;
  }
  korvelan_showPicture(pictureRows.data(), picture.x, picture.y, picture.w, picture.h, places,
                       whole ? 1 : partCount);
}

// The page scales the frame on the GPU: it gets the frame's colours, only
// the rows that changed, and which part of the picture they touch.
void WebHost::showFrameRows(const pc::Frame& frame, int fromRow, int rowCount,
                            const hosts::Rect& area) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = 0xFF000000u | (uint32_t{canvasPalette[i].r} << 16) |
                 (uint32_t{canvasPalette[i].g} << 8) | canvasPalette[i].b;
  }
  frameRows.resize(static_cast<size_t>(frame.width) * frame.height);
  for (int y = fromRow; y < fromRow + rowCount; ++y) {
    const uint8_t* in = frame.pixels + y * frame.width;
    uint32_t* out = frameRows.data() + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) out[x] = colours[in[x] & 15];
  }
  const FramePlace place{frame.width, frame.height, fromRow,   rowCount,       picture.x,
                         picture.y,   picture.w,    picture.h, pictureScale.x, pictureScale.y,
                         area.x,      area.y,       area.w,    area.h};
  korvelan_showFrame(frameRows.data(), &place);
}

hosts::Rect WebHost::picturePlace() {
  return hosts::pictureRect(canvasWidth_, canvasHeight_);
}

void WebHost::hideHostPointer(bool hidden) {
  korvelan_hidePointer(hidden ? 1 : 0);
}

bool WebHost::handle(const int* event, const char* code) {
  switch (event[0]) {
    case PAGE_KEY:
      keyDown(event, code);
      break;
    case PAGE_KEY_UP:
      keyUp(event, code);
      break;
    case PAGE_POINTER:
      pointerAt(event[1], event[2], static_cast<uint16_t>(event[3] & 7));
      // The driver's state is sampled: the program gets to look at this
      // button before the next change, however quick the tap.
      return event[4] == 0;
    case PAGE_CANVAS_SIZE: {
      // The page keeps its canvas within the limit; whatever it says, the
      // picture here does too, so its memory stays bounded.
      int width = std::clamp(event[1], 0, PAGE_MAX_CANVAS_SIDE);
      int height = std::clamp(event[2], 0, PAGE_MAX_CANVAS_SIDE);
      if (static_cast<int64_t>(width) * height > PAGE_MAX_CANVAS_PIXELS) {
        const double shrink = std::sqrt(static_cast<double>(PAGE_MAX_CANVAS_PIXELS) /
                                        (static_cast<double>(width) * height));
        width = static_cast<int>(width * shrink);
        height = static_cast<int>(height * shrink);
      }
      canvasWidth_ = width;
      canvasHeight_ = height;
      canvasDirty_ = true;
      framesScaledByPage_ = event[3] == 1;
      // The scaled picture is the page's now: its memory goes back.
      if (framesScaledByPage_) std::vector<uint32_t>().swap(pictureRows);
      break;
    }
    case PAGE_HOSTING:
      setHosting(event[1] != 0);
      break;
    case PAGE_PLAY_ALONE:
      stopFollowing();
      break;
    case PAGE_SAVE_RECORDING:
      saveRecording();
      break;
    case PAGE_READ_BOARD:
      narrator.sayBoard();
      announce();
      break;
    case PAGE_TEXT:
      typed(static_cast<char32_t>(event[1]));
      break;
    default:
      break;
  }
  return true;
}

void WebHost::keyDown(const int* event, const char* code) {
  const char32_t typed = static_cast<char32_t>(event[1]);
  const uint8_t modifiers = modifiersOf(event);
  // What the key types without Shift decides which letter a Ctrl or Alt
  // combination means; the browser tells only what it types now.
  char32_t layoutCharacter = typed;
  if (typed >= 'A' && typed <= 'Z') {
    layoutCharacter = typed - 'A' + 'a';
  } else if ((modifiers & hosts::MOD_SHIFT) != 0) {
    layoutCharacter = 0;
  }
  const uint16_t usage = hosts::usageOfCodeName(code);
  // The page has no window keys of its own: F11, F12 and Alt+Enter are the
  // game's where the browser hands them over.
  const hosts::KeyOutcome outcome = hosts::mapKey(usage, layoutCharacter, modifiers, false);
  noteNumLock((modifiers & hosts::MOD_NUM_LOCK) != 0);
  altEntry_.press(outcome, usage);
  if (outcome.toMachine) typeKey(outcome.character, outcome.scanCode);
  if (outcome.takesText && typed != 0 && (modifiers & (hosts::MOD_CTRL | hosts::MOD_ALT)) == 0) {
    const int character = hosts::codePage437Of(typed);
    if (character >= 0) typeKey(static_cast<uint8_t>(character), outcome.scanCode);
  }
  // PrintScreen and ScrollLock or Pause do what they do on the desktop.
  if (event[3] != 0) return;
  if (outcome.host == hosts::HostKey::printScreen) {
    readScreenText();
    korvelan_copyText();
  } else if (outcome.host == hosts::HostKey::mute) {
    korvelan_toggleSound();
  }
}

void WebHost::keyUp(const int* event, const char* code) {
  if (event[1] != 0) {
    altEntry_.forget();
    return;
  }
  if (std::strcmp(code, "AltLeft") != 0 && std::strcmp(code, "AltRight") != 0) return;
  const hosts::KeyOutcome entered = altEntry_.altReleased();
  if (entered.toMachine) typeKey(entered.character, entered.scanCode);
}

void WebHost::readScreenText() {
  textPending_ = false;
  nextTextRead_ = hosts::realClock() + TEXT_INTERVAL;
  pc::screenText(screenText, pc::SCREEN_TEXT_CAPACITY);
  if (std::strcmp(screenText, lastScreenText) == 0) {
    // What moves on the screen (a blink, a twinkle) is not its text.
    narrator.textSettled();
    announce();
    return;
  }
  std::memcpy(lastScreenText, screenText, pc::SCREEN_TEXT_CAPACITY);
  korvelan_showText(screenText);
  narrator.screenRead(screenText);
  announce();
}

void WebHost::announce() {
  // What a hurried replay goes through is not news.
  const std::vector<std::string> said = narrator.take();
  if (hurrying()) return;
  for (const std::string& sentence : said) korvelan_announce(sentence.c_str());
}

// A character from the page's text field goes in as the US keyboard's key
// that types it, or as the character alone where no key does.
void WebHost::typed(char32_t character) {
  const int pcCharacter = hosts::codePage437Of(character);
  if (pcCharacter < 0) return;
  bool shifted = false;
  const uint16_t usage =
      character < 0x80 ? hosts::usageOfUsCharacter(static_cast<char>(character), shifted) : 0;
  typeKey(static_cast<uint8_t>(pcCharacter), hosts::pcScanCode(usage));
}

void WebHost::saveRecording() {
  if (recorder == nullptr || !recorder->active()) {
    korvelan_recordingSaved(recordingPath.c_str(), nullptr);
    return;
  }
  std::string error;
  const bool written = recorder->finish(pc::now(), error);
  recorder = nullptr;
  korvelan_recordingSaved(recordingPath.c_str(), written ? nullptr : error.c_str());
}

}  // namespace web
