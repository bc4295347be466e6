// The page's part in an online session: as its host, the guest's requests
// entered at the machine's next wait under the seat rules and the host's own
// board input held to them too; as a guest or watcher, the host's stream
// followed a little behind it, the page's own input sent to the host, and
// after the stream's end the machine the player's own.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/shared/onlineLink.h"
#include "hosts/shared/realClock.h"
#include "hosts/web/page.h"
#include "hosts/web/webHost.h"

namespace web {

namespace {

// The page reads and writes a room's links as the desktop does.
static_assert(static_cast<size_t>(PAGE_ID_LETTERS) == hosts::CAPABILITY_LENGTH &&
              static_cast<size_t>(PAGE_ID_BYTES) == hosts::ID_BYTES);

constexpr int STREAM_LINE_CAPACITY = 4096;
constexpr int REQUEST_CAPACITY = 64;
// A host's machine catches up after a stall of up to this much (a page
// whose timers come late while the browser draws, a moment in the background)
// rather than letting its clock go, which would make every line after it late
// by as much for its followers.
constexpr int64_t LEADER_CATCH_UP = 1000 * hosts::CLOCKS_PER_MILLISECOND;
// The browser's clock in machine clocks, which no holding moves.
int64_t steadyClock() {
  return static_cast<int64_t>(emscripten_get_now() * static_cast<double>(pc::CLOCK_HZ) / 1000.0);
}
// State checks beside the host's input at least this often.
constexpr int64_t CHECK_INTERVAL = 3000 * hosts::CLOCKS_PER_MILLISECOND;

char streamLine[STREAM_LINE_CAPACITY];

}  // namespace

pc::MachineConfig WebHost::awaitStreamHeader() {
  pc::MachineConfig config;
  role_ = korvelan_onlineRole();
  following_ = role_ != 0;
  if (!following_) return config;
  // The recorder writes the three header lines first, so the machine's
  // conditions are all known once the third is read; the steps after them
  // wait in the page's queue until the machine runs.
  for (;;) {
    const hosts::PowerOn& on = stream_.powerOn();
    if (on.timeOfDayClocks >= 0 && on.retrace != hosts::OnOff::Unset &&
        on.mouse != hosts::OnOff::Unset)
      break;
    if (korvelan_takeStreamLine(streamLine, STREAM_LINE_CAPACITY) == 0) {
      korvelan_awaitStream();
      continue;
    }
    hosts::ScriptReader::LineKind kind;
    hosts::Step step;
    std::string message;
    if (!stream_.read(streamLine, kind, step, message) ||
        kind != hosts::ScriptReader::LineKind::Header) {
      std::printf("korvelan: the stream does not start with its header (%s)\n", message.c_str());
      following_ = false;
      korvelan_streamEnded();
      return config;
    }
  }
  config.timeOfDayClocks = stream_.powerOn().timeOfDayClocks;
  config.retracePresent = stream_.powerOn().retrace == hosts::OnOff::On;
  config.mousePresent = stream_.powerOn().mouse == hosts::OnOff::On;
  return config;
}

void WebHost::takeStream() {
  while (following_ && korvelan_takeStreamLine(streamLine, STREAM_LINE_CAPACITY) != 0) {
    if (std::strncmp(streamLine, "reach ", 6) == 0) {
      takeReach(streamLine + 6);
      continue;
    }
    hosts::ScriptReader::LineKind kind;
    hosts::Step step;
    std::string message;
    if (!stream_.read(streamLine, kind, step, message)) {
      std::printf("korvelan: stream line %d refused (%s)\n", stream_.lineNumber() + 1,
                  message.c_str());
      stopFollowing();
      return;
    }
    if (kind != hosts::ScriptReader::LineKind::Step) continue;
    if (step.kind == hosts::StepKind::End) {
      holdTo(step.clock);
      stopFollowing();
      return;
    }
    if (!follow(step, message)) {
      std::printf("korvelan: stream line %d cannot be followed (%s)\n", step.line, message.c_str());
      stopFollowing();
      return;
    }
    if (step.kind == hosts::StepKind::Check && margin_.besideLast(step.clock)) continue;
    holdTo(step.clock - margin_.afterLine(steadyClock(), step.clock));
  }
}

void WebHost::takeReach(const char* argument) {
  const int64_t to = hosts::followedReach(argument, stream_.lastClock());
  if (to >= 0) mayRunTo(to);
}

void WebHost::waitsAt(int64_t clock) {
  if (hosting_ && recorder != nullptr && reachTeller_.tellAt(recorder->lastInputClock(), clock))
    korvelan_tellReach(hosts::reachMessage(clock).c_str());
}

void WebHost::stopFollowing() {
  if (!following_) return;
  following_ = false;
  korvelan_streamEnded();
}

void WebHost::takeGuestInputs() {
  char request[REQUEST_CAPACITY];
  // One input at a wait: the program answers it before the next is judged,
  // so a second Enter cannot slip in on the turn the first one ends.
  std::string reason;
  while (korvelan_takeGuestInput(request, REQUEST_CAPACITY) != 0) {
    const hosts::GuestVerdict verdict =
        guestInput_.enter(*this, request, hosts::currentSeatView(), reason);
    if (verdict == hosts::GuestVerdict::Entered) return;
    if (verdict == hosts::GuestVerdict::Refused)
      std::printf("korvelan: a guest's request refused (%s)\n", reason.c_str());
  }
}

void WebHost::setHosting(bool on) {
  if (on == hosting_ || following_) return;
  hosting_ = on;
  leaderCatchUp = on ? LEADER_CATCH_UP : 0;
  if (recorder == nullptr) return;
  recorder->checkInterval = on ? CHECK_INTERVAL : 0;
  // The stream ends here; the recording goes on.
  if (!on) korvelan_streamLine((hosts::clockWord(pc::now()) + " end").c_str());
}

bool WebHost::admitted(hosts::InputKind kind) {
  return !hosting_ || hosts::seatMayEnter(hosts::Seat::White, kind, hosts::currentSeatView());
}

void WebHost::sendInputKey(uint8_t character, uint8_t scanCode) {
  if (role_ != 1) return;
  korvelan_sendInput(("key " + hosts::keyWord(hosts::KeyCode{character, scanCode}, true)).c_str());
}

// The page's pointer: a guest's button changes go to the host, a watcher's
// nowhere; the host's own clicks on the board are held to the seat rules.
bool WebHost::admitPointer(int16_t x, int16_t y, uint16_t buttons) {
  if (following_) {
    if (role_ == 1 && buttons != sentButtons_) {
      korvelan_sendInput(
          ("mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons))
              .c_str());
    }
    sentButtons_ = buttons;
    return false;
  }
  if (!admitted(hosts::kindOfMouse(x, y, buttons, hostHeld_))) return false;
  hostHeld_ = buttons;
  return true;
}

void WebHost::typeKey(uint8_t character, uint8_t scanCode) {
  if (following_) {
    sendInputKey(character, scanCode);
  } else if (admitted(hosts::kindOfKey(hosts::KeyCode{character, scanCode}))) {
    enterKey(character, scanCode);
  }
}

void WebHost::checked(const hosts::Step& step, const std::string& miss) {
  // A followed stream's lines count from 0, its reader's from 1.
  if (role_ != 0) korvelan_checked(step.line - 1, miss.c_str());
  PacedHost::checked(step, miss);
}

}  // namespace web

extern "C" {
// Whose turn the page shows: the side to move, with 4 added in a game
// between two players.
EMSCRIPTEN_KEEPALIVE int korvelanOnlineView() {
  const hosts::SeatView view = hosts::currentSeatView();
  return view.sideToMove + (view.twoPlayerGame ? 4 : 0);
}
}
