#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/headless/virtualHost.h"
#include "hosts/shared/pacedHost.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/sessionRecorder.h"
#include "hosts/shared/stateLine.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace hosts {
namespace {

// The real clock of these tests: it moves where the host waits or takes time
// to show a picture, and while the machine computes only by `fakeDrift` at
// each look (0: it stands still).
int64_t fakeNanoseconds = 0;
int64_t fakeDrift = 0;
int64_t fakeClock() {
  fakeNanoseconds += fakeDrift;
  return fakeNanoseconds;
}

// Moves the real clock on to `clock` (never back).
void advanceTo(int64_t clock) {
  while (realClock() < clock)
    fakeNanoseconds += std::max<int64_t>(1, (clock - realClock()) * 1000000000 / pc::CLOCK_HZ);
}

constexpr int64_t MS = CLOCKS_PER_MILLISECOND;
constexpr int64_t FRAME = pc::CLOCK_HZ / 70;

struct Press {
  int64_t at;  // on the real clock
  KeyCode key;
};

// A line of a stream followed, and when it arrives on the real clock.
struct StreamLine {
  int64_t at;
  Step step;
};

// A window on the fake clock: the player's keys arrive at their moments and
// every picture shown is looked at.
class FakeWindow : public PacedHost {
 public:
  void speaker(const pc::SpeakerEvent&) override {}

  std::vector<Press> presses;
  size_t pressed = 0;
  int64_t presentCost = 0;  // how long showing a picture takes on this display
  // Called with the real clock at every picture shown.
  std::function<void(int64_t at)> looked;
  int64_t stopAt = INT64_MAX;  // the machine is switched off at the first look after this
  std::vector<int64_t> entered;
  std::vector<bool> enteredInWait;  // where a guest's request would be taken too
  std::vector<StreamLine> stream;
  size_t streamed = 0;
  std::vector<std::string> checks;  // each check's outcome: empty when met
  // A display that shows a picture only at its own next frame, this long
  // after it was handed over (a browser); until then a new one must wait,
  // and the display wakes the wait when it is ready for it.
  int64_t displayBusy = 0;
  int64_t readyAt = 0;
  int64_t heldUntil = -1;         // the moment a waiting picture can go out
  bool wakeWhenReady = false;     // the display wakes the wait once, then
  std::vector<int64_t> heldLate;  // how long after that moment each one went out
  int64_t watchHeldFrom = 0;      // heldLate counts from this moment on
  bool presentedWhileBusy = false;
  int64_t countWaitsFrom = INT64_MAX;
  int waits = 0;  // the host's sleeps from that moment on

 protected:
  void pumpEvents() override {
    while (pressed < presses.size() && presses[pressed].at <= realClock()) {
      enterKey(presses[pressed].key.character, presses[pressed].key.scanCode);
      entered.push_back(realClock());
      enteredInWait.push_back(waiting());
      ++pressed;
    }
    while (streamed < stream.size() && stream[streamed].at <= realClock()) {
      std::string message;
      EXPECT_TRUE(follow(stream[streamed].step, message)) << message;
      ++streamed;
    }
    if (realClock() >= stopAt) throw pc::PowerOff{};
  }
  bool waitForWorld(int64_t until) override {
    if (realClock() >= countWaitsFrom) ++waits;
    int64_t wake = until;
    bool arrives = false;
    if (pressed < presses.size() && presses[pressed].at <= wake) {
      wake = presses[pressed].at;
      arrives = true;
    }
    if (streamed < stream.size() && stream[streamed].at <= wake) {
      wake = std::max(stream[streamed].at, realClock());
      arrives = true;
    }
    if (wakeWhenReady && heldUntil <= wake) {
      wake = std::max(heldUntil, realClock());
      arrives = true;
      wakeWhenReady = false;
    }
    advanceTo(wake);
    return arrives;
  }
  bool displayReady() override {
    if (realClock() >= readyAt) return true;
    heldUntil = readyAt;
    wakeWhenReady = true;
    return false;
  }
  void present() override {
    if (realClock() < readyAt) presentedWhileBusy = true;
    if (heldUntil >= 0 && realClock() >= watchHeldFrom) heldLate.push_back(realClock() - heldUntil);
    heldUntil = -1;
    readyAt = realClock() + displayBusy;
    if (looked) looked(realClock());
    advanceTo(realClock() + presentCost);
  }
  Rect picturePlace() override { return {}; }
  void hideHostPointer(bool) override {}
  void checked(const Step&, const std::string& miss) override { checks.push_back(miss); }
};

class PacedHostTest : public ::testing::Test {
 protected:
  void SetUp() override { setRealClockSource(fakeClock); }
  void TearDown() override {
    fakeDrift = 0;
    pc::resetMachineState();
    resetProgramState();
    setRealClockSource(nullptr);
    startRealClock(0);
  }

  // Runs the whole program in `window` until it is switched off.
  static void run(FakeWindow& window) {
    pc::powerOn(window, pc::MachineConfig{});
    resetProgramState();
    window.start();
    try {
      runProgram();
    } catch (const pc::PowerOff&) {
    }
  }
};

bool screenShows(const char* text) {
  static char screen[pc::SCREEN_TEXT_CAPACITY];
  pc::screenText(screen, sizeof screen);
  return std::strstr(screen, text) != nullptr;
}

// EGA chosen, and once the menu is up and twinkling (after 2.5 s, so the
// first picture from then on is a twinkle) "+" (the board's size up) `offset`
// after it; `shownAt` is when the new size is first shown, and the run stops
// there.
void pressPlusAfterATwinkle(FakeWindow& window, int64_t offset, int64_t& shownAt) {
  window.presses = {{500 * MS, {'e', 0x12}}};
  shownAt = -1;
  window.looked = [&window, &shownAt, offset](int64_t at) {
    if (window.presses.size() == 1 && at >= 2500 * MS) {
      window.presses.push_back({at + offset, {'+', 0x0D}});
      return;
    }
    if (window.entered.size() == 2 && shownAt < 0 && screenShows("Size:9")) {
      shownAt = at;
      window.stopAt = at;
    }
  };
  window.stopAt = 5000 * MS;
}

// The title menu twinkles its frame about nine times a second and waits for
// keys between twinkles on the timer's ticks, 55 ms apart. A key that changes
// the menu in the same frame as a twinkle already shown must still show at
// the next frame, not at the next tick.
TEST_F(PacedHostTest, AKeyOnTheMenuShowsWithinAFrameOfAnyMoment) {
  for (const int64_t cost : {int64_t{0}, 3 * MS}) {
    for (int64_t offset = 0; offset < 15 * MS; offset += MS) {
      SCOPED_TRACE("a display taking " + std::to_string(cost / MS) + " ms, the key " +
                   std::to_string(offset / MS) + " ms after a twinkle");
      FakeWindow window;
      window.presentCost = cost;
      int64_t shownAt = -1;
      pressPlusAfterATwinkle(window, offset, shownAt);
      run(window);
      ASSERT_EQ(window.entered.size(), 2u);
      ASSERT_GE(shownAt, 0) << "the new size was never shown";
      EXPECT_LE(shownAt - window.entered[1], FRAME + 2 * cost);
    }
  }
}

// A display that has not yet shown the picture before (a browser between its
// frames) holds the next one back; where the program waits, it goes out the
// moment the display is ready, not a machine frame later, so a key's change
// on the twinkling menu is never a frame late.
TEST_F(PacedHostTest, APictureHeldForTheDisplayGoesOutWhenItIsReady) {
  for (int64_t offset = 0; offset < 15 * MS; offset += 3 * MS) {
    SCOPED_TRACE("the key " + std::to_string(offset / MS) + " ms after a twinkle");
    FakeWindow window;
    window.displayBusy = 17 * MS;
    window.watchHeldFrom = 2500 * MS;
    int64_t shownAt = -1;
    pressPlusAfterATwinkle(window, offset, shownAt);
    run(window);
    ASSERT_EQ(window.entered.size(), 2u);
    ASSERT_GE(shownAt, 0) << "the new size was never shown";
    EXPECT_FALSE(window.presentedWhileBusy);
    ASSERT_FALSE(window.heldLate.empty()) << "no picture ever waited for the display";
    EXPECT_LE(*std::max_element(window.heldLate.begin(), window.heldLate.end()), MS);
    EXPECT_LE(shownAt - window.entered[1], window.displayBusy + MS);
  }
}

// The menu waits for each tick of the timer, and at every other tick for the
// retrace before its twinkle, which is never a frame of the display away: that
// wait is met in the tick's own wake-up, so the host sleeps about once a tick
// (twice before), and each twinkle shows less than a frame before its retrace,
// never after it.
TEST_F(PacedHostTest, AWaitShorterThanAFrameTakesNoWakeUpOfItsOwn) {
  FakeWindow window;
  window.presses = {{500 * MS, {'e', 0x12}}};
  window.countWaitsFrom = 3000 * MS;
  window.stopAt = 5000 * MS;
  std::vector<int64_t> late;  // each twinkle's picture after its retrace
  window.looked = [&](int64_t at) {
    static pc::Frame frame;
    pc::renderFrame(frame);  // as a display does: the picture is now shown
    if (at < window.countWaitsFrom) return;
    late.push_back(at - pc::frameStart(pc::frameNumber(pc::now())));
  };
  run(window);
  const int ticks = static_cast<int>(2000 * MS / pc::TICK_CLOCKS);
  EXPECT_LE(window.waits, ticks + 2);
  EXPECT_GE(late.size(), static_cast<size_t>(ticks / 4));
  for (const int64_t by : late) {
    EXPECT_GT(by, -FRAME);
    EXPECT_LE(by, 0);
  }
}

// Run on through a short wait, the program has still waited: a key that came
// meanwhile enters at the wait's end, as it would have in a sleep, and is taken
// as in a wait (where a host takes a guest's requests).
TEST_F(PacedHostTest, AKeyDuringAShortWaitEntersAtItsEnd) {
  FakeWindow window;
  window.countWaitsFrom = 0;
  window.presses = {{0, {'a', 0x1E}}};
  pc::powerOn(window, pc::MachineConfig{});
  window.start();
  const int64_t polled = pc::now();
  window.idle(polled + 5 * MS);
  EXPECT_EQ(window.waits, 0);
  ASSERT_EQ(window.entered.size(), 1u);
  EXPECT_TRUE(window.enteredInWait[0]);
  EXPECT_EQ(pc::now(), polled + 5 * MS);
  EXPECT_EQ(realClock(), polled);
}

// A key that comes while the program waits enters after the poll that found
// nothing, a clock period on at least, even where the machine had run a
// little ahead of the real clock: a replay, which enters input at the first
// boundary at its time, would otherwise hand it to that very poll, and the
// program would take another course there than it took here.
TEST_F(PacedHostTest, AKeyInAWaitEntersAfterThePollThatWaited) {
  FakeWindow window;
  window.presses = {{0, {'a', 0x1E}}};
  pc::powerOn(window, pc::MachineConfig{});
  window.start();
  pc::setNow(pc::now() + MS);  // ahead of the real clock, which stands still
  const int64_t polled = pc::now();
  window.idle(polled + 50 * MS);
  ASSERT_EQ(window.entered.size(), 1u);
  EXPECT_GT(pc::now(), polled);
  EXPECT_LT(pc::now(), polled + MS);
}

// A host writes the check beside its last input when its session ends, after
// that moment; a follower that has run on by then meets it against the state
// that input entered into, not the state it is in now.
TEST_F(PacedHostTest, AFollowerMeetsTheEndsCheckAgainstItsLastInput) {
  const int64_t keyAt = 500 * MS;
  std::string recorded;
  headless::VirtualHost host;
  host.at(keyAt, [&recorded] {
    pc::pressKey('e', 0x12);
    recorded = stateLine();
  });
  host.powerOffAt = keyAt + 100 * MS;
  pc::powerOn(host, pc::MachineConfig{});
  resetProgramState();
  try {
    runProgram();
  } catch (const pc::PowerOff&) {
  }
  FakeWindow window;
  Step key{1, keyAt, StepKind::Keys, {{'e', 0x12}}, 0, 0, 0, ""};
  Step check{2, keyAt, StepKind::Check, {}, 0, 0, 0, recorded};
  window.stream = {{keyAt - 50 * MS, key}, {keyAt + 400 * MS, check}};
  window.stopAt = keyAt + 500 * MS;
  run(window);
  EXPECT_EQ(window.checks, std::vector<std::string>{""});
}

// A follower told that every line of the stream up to a moment has come runs
// on to that moment at once, though its margin holds its real clock behind
// the stream; beyond it, the real clock holds it again.
TEST_F(PacedHostTest, AFollowerRunsOnAtOnceToTheReachItIsTold) {
  FakeWindow window;
  pc::powerOn(window, pc::MachineConfig{});
  window.start();
  const int64_t from = pc::now();
  window.holdTo(from - 40 * MS);
  window.mayRunTo(from + 20 * MS);
  const int64_t realBefore = realClock();
  window.idle(from + 15 * MS);
  EXPECT_EQ(pc::now(), from + 15 * MS);
  EXPECT_EQ(realClock(), realBefore);
  window.idle(from + 30 * MS);
  EXPECT_EQ(pc::now(), from + 30 * MS);
  EXPECT_GE(realClock(), from + 30 * MS);
}

// A game played in a window is recorded as its input enters, and a replay of
// the recording takes the same course: the check at every input is met,
// wherever the keys fall against the timer's ticks and the display's frames,
// however close together they come, and whether the real clock stands still
// or moves on while the machine computes. The keys are those of a player who
// starts a game, moves the cursor up twice and plays, and presses a cursor key
// during the computer's flash.
TEST_F(PacedHostTest, AWindowsRecordingReplaysToEveryCheck) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("korvelan-paced-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".rec");
  for (const int64_t drift : {int64_t{0}, int64_t{2000}}) {
    for (const int64_t apart :
         {int64_t{0}, MS / 2, 2 * MS, 4 * MS + MS * 7 / 10, 9 * MS, 17 * MS}) {
      for (int64_t offset = 0; offset < pc::TICK_CLOCKS; offset += 5 * MS) {
        SCOPED_TRACE("the clock drifting " + std::to_string(drift) + " ns a look, keys " +
                     std::to_string(apart) + " clocks apart, " + std::to_string(offset) +
                     " clocks into a tick");
        SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path.string(), {}, error)) << error;
        recorder.checkInterval = 1;
        FakeWindow window;
        window.recorder = &recorder;
        const int64_t up = 3000 * MS + offset;
        window.presses = {
            {900 * MS, {'e', 0x12}}, {1950 * MS, {' ', 0x39}},   {up, {0, 0x48}},
            {up + apart, {0, 0x48}}, {up + apart, {'\r', 0x1C}}, {up + 150 * MS, {0, 0x4B}}};
        window.stopAt = up + 600 * MS;
        fakeDrift = drift;
        run(window);
        fakeDrift = 0;
        ASSERT_EQ(window.entered.size(), window.presses.size());
        ASSERT_TRUE(recorder.finish(pc::now(), error)) << error;

        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        Script script;
        ScriptError scriptError;
        ASSERT_TRUE(parseScript(text.str(), script, scriptError)) << scriptError.message;
        pc::resetMachineState();
        headless::VirtualHost replaying;
        headless::RunOutputs outputs;
        headless::scheduleScript(replaying, script, outputs);
        pc::powerOn(replaying, {});
        resetProgramState();
        try {
          runProgram();
          for (;;) replaying.idle(INT64_MAX);
        } catch (const pc::PowerOff&) {
        }
        EXPECT_EQ(outputs.failure, "") << text.str();
        pc::resetMachineState();
      }
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace hosts

namespace {

// A world that wakes every wait at once; from the wake numbered `keyAtWake`
// on, each wake brings a key (0: none ever does).
class BusyWorld : public hosts::PacedHost {
 public:
  explicit BusyWorld(int keyAtWake) : keyAtWake_(keyAtWake) {}
  void speaker(const pc::SpeakerEvent&) override {}
  int wakes = 0;

 protected:
  void pumpEvents() override {
    if (keyAtWake_ > 0 && wakes >= keyAtWake_) enterKey('a', 0x1E);
  }
  bool waitForWorld(int64_t) override {
    ++wakes;
    return true;
  }
  void present() override {}
  hosts::Rect picturePlace() override { return {100, 0, 400, 300}; }
  void hideHostPointer(bool hidden) override { hostPointerHidden = hidden; }

 private:
  int keyAtWake_;

 public:
  bool hostPointerHidden = false;
  using PacedHost::pointerAt;
};

struct Pointer {
  int x;
  int y;
  int buttons;
  bool operator==(const Pointer&) const = default;
};

// Where the mouse driver has the pointer, as the program would ask it.
Pointer driverPointer() {
  pc::regs.ax = 3;
  pc::interrupt(0x33);
  return {pc::regs.cx, pc::regs.dx, pc::regs.bx};
}

void setVideoMode(pc::VideoMode mode) {
  pc::regs.ax = mode;
  pc::interrupt(0x10);
}

// What the world sends that enters nothing (a key let go, the window
// uncovered) moves no machine time: the wait goes on to its end, as it does
// in a replay, which knows only what entered. Input ends the wait at once.
TEST(PacedHost, OnlyInputMovesTheMachineTime) {
  for (const int keyAtWake : {0, 3}) {
    SCOPED_TRACE(keyAtWake == 0 ? "no input" : "a key at the third wake");
    BusyWorld host(keyAtWake);
    pc::powerOn(host, {});
    host.start();
    const int64_t start = pc::now();
    const int64_t until = start + 50 * hosts::CLOCKS_PER_MILLISECOND;
    host.idle(until);
    if (keyAtWake == 0) {
      EXPECT_EQ(pc::now(), until);
      EXPECT_GT(host.wakes, 1);
    } else {
      EXPECT_EQ(host.wakes, keyAtWake);
      EXPECT_GE(pc::now(), start);
      EXPECT_LE(pc::now(), until);
    }
  }
  static headless::VirtualHost parked;
  pc::powerOn(parked, {});
  hosts::startRealClock(0);
}

// The world's pointer over a picture letterboxed at x 100 to 500 of a 600 x
// 300 surface: mapped onto the mode's pointer range, held to the picture's
// edge beside it, and entered again when a new mode brings a new range.
TEST(PacedHost, ThePointerFollowsThePictureAndTheMode) {
  BusyWorld host(0);
  pc::powerOn(host, {});
  host.start();
  setVideoMode(pc::CGA_MODE);
  host.pointerAt(300, 150, 1);
  EXPECT_EQ(driverPointer(), (Pointer{320, 100, 1}));
  EXPECT_TRUE(host.hostPointerHidden);
  host.pointerAt(10, 299, 0);
  EXPECT_EQ(driverPointer(), (Pointer{0, 199, 0}));
  EXPECT_FALSE(host.hostPointerHidden);
  host.pointerAt(300, 150, 0);
  setVideoMode(pc::EGA_MODE);
  // The new mode's first picture takes the pointer into its range.
  host.idle(pc::now() + hosts::CLOCKS_PER_MILLISECOND);
  EXPECT_EQ(driverPointer(), (Pointer{320, 175, 0}));
  static headless::VirtualHost parked;
  pc::powerOn(parked, {});
  hosts::startRealClock(0);
}

}  // namespace
