#include "hosts/shared/pacedHost.h"

#include <algorithm>
#include <cstdio>

#include "hosts/shared/mouseMap.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/stateLine.h"

namespace hosts {

namespace {

// What the world sent is looked at whenever this much real time has passed,
// so a key reaches the program's next poll even while it computes.
constexpr int64_t PUMP_INTERVAL = CLOCKS_PER_MILLISECOND;
// The machine may run this far ahead of the real clock before it waits (a
// page of text costs its time); less is not worth a sleep.
constexpr int64_t AHEAD_ALLOWED = 2 * CLOCKS_PER_MILLISECOND;
// A wait of the program shorter than a frame of the display is not worth a
// wake-up of its own (the retrace the menu's twinkle waits for, just after
// the tick that started it): the machine runs on to its end at once, and goes
// on to the next wait, where it sleeps off what it ran ahead. What it draws
// meanwhile shows that much early at most; what arrives meanwhile enters at
// once, when the program next looks.
constexpr int64_t SHORT_WAIT = pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
// Behind the real clock by more than this (a stalled process, a machine
// suspended), the machine does not race to catch up: the real clock's line
// moves instead. Less than this is caught up at the next waits, which the
// sound's delay leaves room for.
constexpr int64_t MAX_BEHIND = 10 * CLOCKS_PER_MILLISECOND;
// A button change waits this long at most for the program to read the one
// before: a screen that never reads the mouse does not keep an old click for
// the next one that does.
constexpr int64_t MOUSE_HOLD = 100 * CLOCKS_PER_MILLISECOND;
// Button changes held at most; beyond them the last one is replaced.
constexpr size_t MOUSE_CHANGES_HELD = 16;
// A hurried replay lets the world in this often, in real time.
constexpr int64_t BREATH_INTERVAL = 30 * CLOCKS_PER_MILLISECOND;
// A stopped machine looks at the world at least this often.
constexpr int64_t STOPPED_LOOK = 50 * CLOCKS_PER_MILLISECOND;

}  // namespace

PacedHost::PacedHost() {
  session_.entered = [this](const Step& step) {
    if (step.kind == StepKind::Mouse) keepMouse(step.mouseX, step.mouseY, step.mouseButtons);
    if (followed_) {
      followedInputClock_ = pc::now();
      followedInputState_ = stateLine();
    }
    if (recorder == nullptr) return;
    if (step.kind == StepKind::Mouse)
      recorder->mouse(pc::now(), step.mouseX, step.mouseY, step.mouseButtons);
    for (const KeyCode& key : step.keys) recorder->key(pc::now(), key);
  };
  session_.checked = [this](const Step& step, const std::string& miss) { checked(step, miss); };
}

void PacedHost::start() {
  startRealClock(pc::now());
  nextPump_ = pc::now();
  presentedFrame_ = -1;
  waitedFrame_ = -1;
  nextPresent_ = 0;
  pictureHeld_ = false;
}

void PacedHost::enterKey(uint8_t character, uint8_t scanCode) {
  if (replaying()) return;
  arrive();
  pc::pressKey(character, scanCode);
  if (recorder != nullptr) recorder->key(pc::now(), KeyCode{character, scanCode});
}

void PacedHost::enterMouse(int16_t x, int16_t y, uint16_t buttons) {
  if (replaying()) return;
  const MouseState state{x, y, buttons};
  if (!heldMouse_.empty()) {
    // A move keeps its place behind the change it follows.
    if (heldMouse_.back().buttons == buttons || heldMouse_.size() >= MOUSE_CHANGES_HELD) {
      heldMouse_.back() = state;
    } else {
      heldMouse_.push_back(state);
    }
    return;
  }
  if (mouseEntered_ && buttons != mouseButtons_ && !buttonsSeen()) {
    heldMouse_.push_back(state);
    return;
  }
  setMouse(state);
}

// The driver's state follows the PC's: what enters here is what the program
// reads from now on, and what a recording writes at this time.
void PacedHost::setMouse(const MouseState& state) {
  // The mouse as it already is brings nothing into the machine.
  if (mouseEntered_ && state.x == mouseX_ && state.y == mouseY_ && state.buttons == mouseButtons_)
    return;
  const bool buttonsChanged = !mouseEntered_ || state.buttons != mouseButtons_;
  keepMouse(state.x, state.y, state.buttons);
  arrive();
  pc::setMouse(state.x, state.y, state.buttons);
  if (recorder != nullptr) recorder->mouse(pc::now(), state.x, state.y, state.buttons);
  if (buttonsChanged) {
    readsAtButtons_ = pc::mouseReads();
    buttonsChangedAt_ = pc::now();
  }
}

bool PacedHost::buttonsSeen() const {
  return pc::mouseReads() != readsAtButtons_ || pc::now() - buttonsChangedAt_ > MOUSE_HOLD;
}

bool PacedHost::letHeldMouseIn() {
  bool entered = false;
  while (!heldMouse_.empty() && buttonsSeen()) {
    const MouseState state = heldMouse_.front();
    heldMouse_.erase(heldMouse_.begin());
    setMouse(state);
    entered = true;
  }
  return entered;
}

void PacedHost::keepMouse(int16_t x, int16_t y, uint16_t buttons) {
  mouseEntered_ = true;
  mouseX_ = x;
  mouseY_ = y;
  mouseButtons_ = buttons;
}

void PacedHost::arrive() {
  entered_ = true;
  if (arrival_ <= pc::now()) return;
  pc::setNow(arrival_);
  agenda_.runDue(pc::now());
}

void PacedHost::pumpArrivals(int64_t at) {
  arrival_ = at;
  entered_ = false;
  try {
    pumpEvents();
  } catch (...) {
    arrival_ = -1;
    throw;
  }
  arrival_ = -1;
  nextPump_ = realClock() + PUMP_INTERVAL;
}

void PacedHost::noteNumLock(bool on) {
  if (recorder != nullptr && !replaying()) recorder->numLock(pc::now(), on);
}

bool PacedHost::replay(const Script& script, ScriptError& error) {
  return session_.play(script, error);
}

bool PacedHost::follow(const Step& step, std::string& message) {
  followed_ = true;
  if (step.kind == StepKind::Check && step.clock < pc::now() && step.clock == followedInputClock_) {
    const std::string difference = stateDifference(step.file, followedInputState_);
    checked(step, difference.empty()
                      ? difference
                      : "line " + std::to_string(step.line) +
                            ": the program took another course than recorded (" + difference + ")");
    return true;
  }
  // A line for a moment the machine has passed cannot be played as recorded:
  // the check after it tells what became of it.
  if (step.clock < pc::now())
    std::fprintf(stderr, "korvelan: stream line %d came %lld ms late\n", step.line,
                 static_cast<long long>((pc::now() - step.clock) / CLOCKS_PER_MILLISECOND));
  return session_.add(step, message);
}

void PacedHost::checked(const Step&, const std::string& miss) {
  const std::string name = replayName.empty() ? "" : replayName + ": ";
  std::fprintf(stderr, "korvelan: %s%s\n", name.c_str(),
               miss.empty() ? "the replay reached the recorded state" : miss.c_str());
}

void PacedHost::pointerAt(int x, int y, uint16_t buttons) {
  pointerSeen_ = true;
  pointerX_ = x;
  pointerY_ = y;
  pointerButtons_ = buttons;
  const Rect picture = picturePlace();
  const bool inside = insidePicture(x, y, picture);
  if (inside != hostPointerHidden_) {
    hideHostPointer(inside);
    hostPointerHidden_ = inside;
  }
  pointerMode_ = pc::videoMode();
  int16_t pointerX = 0;
  int16_t pointerY = 0;
  windowToPointer(x, y, picture, pointerSpace(pointerMode_), pointerX, pointerY);
  if (admitPointer(pointerX, pointerY, buttons)) enterMouse(pointerX, pointerY, buttons);
}

void PacedHost::pointerLeft() {
  if (hostPointerHidden_) hideHostPointer(false);
  hostPointerHidden_ = false;
}

void PacedHost::holdTo(int64_t clock) {
  followed_ = true;
  const int64_t ahead = clock - realClock();
  moveRealClock(ahead);
  if (ahead > MAX_BEHIND) catchUpTo_ = clock;
}

void PacedHost::pumpIfDue(int64_t real) {
  if (real < nextPump_) return;
  nextPump_ = real + PUMP_INTERVAL;
  pumpEvents();
  // A followed line for this very moment, come just now, enters at it: the
  // program has not run on since this moment's steps did.
  agenda_.runDue(pc::now());
}

void PacedHost::keepUp(int64_t real, int64_t due) {
  if (pc::now() < catchUpTo_) return;
  const int64_t behind = real - due;
  if (behind > std::max(MAX_BEHIND, leaderCatchUp)) moveRealClock(-behind);
}

// One picture a frame, out as soon as the program waits after drawing (what
// it draws in a retrace shows in that same frame, as on a CRT). A program that
// has not waited since the frame before last (a long computation, a page of
// text) shows what it has so far.
void PacedHost::presentIfDue(bool waiting) {
  presentIfDue(waiting, pc::frameNumber(pc::now()));
}

void PacedHost::presentIfDue(bool waiting, int64_t frame) {
  if (waiting) waitedFrame_ = frame;
  if (frame == presentedFrame_) return;
  if (!waiting && frame < waitedFrame_ + 2) return;
  if (!pc::frameChanged() && !pictureWanted()) return;
  // Showing a picture may never take more than half the real time, or a slow
  // display (software scaling of a large window, a build with the checkers)
  // would hold the machine back; pictures are then left out instead.
  const int64_t start = realClock();
  if (start < nextPresent_) return;
  pictureHeld_ = !displayReady();
  if (pictureHeld_) return;
  presentedFrame_ = frame;
  // A new mode has a new pointer range: the pointer stays where the world has it.
  if (pointerSeen_ && pc::videoMode() != pointerMode_)
    pointerAt(pointerX_, pointerY_, pointerButtons_);
  present();
  const int64_t end = realClock();
  nextPresent_ = end + (end - start);
}

// One frame after the last picture shown, or later where the display needs
// its share of the time; a picture waiting for the display goes out when the
// display's readiness wakes the wait.
int64_t PacedHost::nextPictureDue() {
  if (!pc::frameChanged() && !pictureWanted()) return INT64_MAX;
  if (pictureHeld_ && !displayReady()) return INT64_MAX;
  return std::max(pc::frameStart(presentedFrame_ + 1), nextPresent_);
}

// The machine is ahead of the real clock: it waits, and what arrives
// meanwhile enters at this boundary.
void PacedHost::waitFor(int64_t clock) {
  presentIfDue(false);
  while (pacedClock() < clock) {
    if (waitForWorld(clock)) pumpEvents();
  }
  nextPump_ = realClock() + PUMP_INTERVAL;
}

// Nothing runs, and the real clock goes on: the machine is behind it when it
// runs again, and takes up from there.
void PacedHost::waitWhileStopped() {
  while (pc::now() >= stopAt_) {
    if (waitForWorld(realClock() + STOPPED_LOOK)) pumpEvents();
  }
  nextPump_ = realClock() + PUMP_INTERVAL;
}

bool PacedHost::hurried() {
  if (!hurry) return false;
  if (replaying()) {
    const int64_t real = realClock();
    if (real >= nextPump_) {
      breathe();
      nextPump_ = realClock() + BREATH_INTERVAL;
    }
    return true;
  }
  hurry = false;
  startRealClock(pc::now());
  nextPump_ = pc::now();
  presentedFrame_ = -1;
  pictureHeld_ = false;
  caughtUp();
  return false;
}

void PacedHost::request(int64_t clocks) {
  pc::setNow(pc::now() + clocks);
  agenda_.runDue(pc::now());
  if (hurried()) return;
  if (pc::now() >= stopAt_) waitWhileStopped();
  letHeldMouseIn();
  const int64_t real = realClock();
  pumpIfDue(real);
  if (pc::now() > std::max(std::max(real, lead_) + AHEAD_ALLOWED, reach_)) {
    waitFor(pc::now());
    // A follower's line for this very moment may have come meanwhile.
    agenda_.runDue(pc::now());
    return;
  }
  keepUp(real, pc::now());
  presentIfDue(false);
}

void PacedHost::idle(int64_t clock) {
  if (hurried()) {
    const int64_t target = std::min(clock, agenda_.next());
    if (target > pc::now()) pc::setNow(target);
    agenda_.runDue(pc::now());
    return;
  }
  // The program has done what this moment asked of it.
  presentIfDue(true);
  // A held mouse change enters after the poll too, as one that arrives does.
  arrival_ = std::min(pc::now() + 1, clock);
  const bool mouseIn = letHeldMouseIn();
  arrival_ = -1;
  if (mouseIn) return;
  for (;;) {
    if (pc::now() >= stopAt_) waitWhileStopped();
    const int64_t target = std::min({clock, agenda_.next(), std::max(stopAt_, pc::now())});
    const int64_t real = realClock();
    keepUp(real, target);
    // A follower's stream decides how far it may go, not its own waits.
    const bool runOn = !followed_ && target > pacedClock() && target - real <= SHORT_WAIT;
    if (runOn) lead_ = target;
    if (std::max(pacedClock(), lead_) >= target) {
      const int64_t polled = pc::now();
      // Followers hear of the wait as of one slept in, so they need not
      // wait for the host's next sleep to show what came before it.
      if (runOn) waitsAt(polled);
      if (target > pc::now()) pc::setNow(target);
      agenda_.runDue(pc::now());
      // Run on through, the program still waited: what has come meanwhile
      // enters at the wait's end, after the poll, as it would in a sleep (a
      // guest's request, which a host takes only in a wait).
      if (runOn && pc::now() > polled) {
        pumpArrivals(pc::now());
      } else {
        pumpIfDue(real);
      }
      return;
    }
    // What the program drew in a frame whose picture is already out (a key
    // answered just after a twinkle) goes out at the next frame, not at the
    // program's next change, which may be a tick away. Nothing the program
    // sees changes before `target`, so the picture is the frame as it stands,
    // shown at the real clock's frame; the machine's time stays where it is,
    // for a replay, which has only what entered, could not move it either.
    const int64_t pictureDue = nextPictureDue();
    if (pictureDue <= realClock()) {
      presentIfDue(true, pc::frameNumber(std::clamp(realClock(), pc::now(), target)));
      continue;
    }
    waitsAt(pc::now());
    if (waitForWorld(std::min(target, pictureDue))) {
      // Something arrived. What it brings into the machine enters at the
      // machine time the real clock gives its arrival, and after the poll
      // that found nothing, a clock period on at least, where a replay,
      // which enters its input at the first boundary at its time, enters it
      // too; what brings nothing (a key let go, the window uncovered) moves
      // no machine time.
      pumpArrivals(std::clamp(realClock(), std::min(pc::now() + 1, target), target));
      if (entered_) return;
      presentIfDue(true);
    }
  }
}

}  // namespace hosts
