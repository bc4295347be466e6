#include "hosts/sdl/desktopOnline.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/systemRandom.h"
#include "hosts/shared/decimal.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/stateLine.h"
#include "rules/board.h"

namespace desktop {

namespace {

constexpr int GREETING_MILLISECONDS = 5000;
// A steady clock in machine clocks, which no holding moves: when the
// stream's lines arrive.
int64_t steadyClock() {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<int64_t>(static_cast<double>(nanoseconds.count()) *
                              static_cast<double>(pc::CLOCK_HZ) / 1e9);
}
// A guest's requests waiting for the machine beyond these are dropped: the
// guest is far ahead of what the program can take.
constexpr size_t MOST_WAITING_REQUESTS = 64;
// A dropped connection is tried again after half a second, then after twice
// as long each time, up to 8 seconds.
constexpr int FIRST_RETRY_MILLISECONDS = 500;
constexpr int LAST_RETRY_MILLISECONDS = 8000;
// More lines than a server's stream holds.
constexpr int MOST_STREAM_LINES = 1 << 30;
// A room id made up at random is as good as never held already; a server
// that keeps saying so is not to be argued with for long.
constexpr int ROOM_ID_TRIES = 3;
constexpr std::string_view ID_IN_USE = "room id in use";

// Wakes the host's wait for the world: an event of the program's own, which
// the host's event handling passes over.
void wakeHost() {
  static const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

// The word of a message and what follows its blank.
std::string wordOf(const std::string& message, std::string& rest) {
  const size_t blank = message.find(' ');
  rest = blank == std::string::npos ? "" : message.substr(blank + 1);
  return message.substr(0, blank);
}

// The word after `skipped` blanks.
std::string wordAt(const std::string& text, int skipped) {
  size_t start = 0;
  for (int i = 0; i < skipped && start != std::string::npos; ++i) {
    start = text.find(' ', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return text.substr(start, text.find(' ', start) - start);
}

// A new room's id, made up here: a load balancer sends every connection
// naming it to the server that holds the room.
bool newRoomId(std::string& id) {
  std::array<uint8_t, hosts::ID_BYTES> bits;
  if (!systemRandom(bits.data(), bits.size())) return false;
  id = hosts::idText(bits);
  return true;
}

}  // namespace

bool Online::open(const hosts::OnlineServer& server, const std::string& roomId,
                  std::string& error) {
  connection_ = std::make_unique<OnlineConnection>();
  connection_->arrived = wakeHost;
  hosts::OnlineServer room = server;
  room.sessionPath = hosts::sessionTarget(server, roomId);
  return connection_->open(room, caFile_, error);
}

bool Online::host(const hosts::OnlineServer& server, const std::string& caFile,
                  std::string& error) {
  caFile_ = caFile;
  std::string message;
  for (int tries = 1;; ++tries) {
    if (!newRoomId(roomId_)) {
      error = "the system gives no random numbers for the room's id";
      return false;
    }
    if (!open(server, roomId_, error)) return false;
    connection_->send("host");
    if (connection_->next(message, GREETING_MILLISECONDS, error)) break;
    if (!error.ends_with(ID_IN_USE) || tries == ROOM_ID_TRIES) {
      error = "no room was opened: " + error;
      return false;
    }
  }
  std::string rest;
  if (wordOf(message, rest) != "room") {
    error = "the server opened no room";
    return false;
  }
  const std::string player = wordAt(rest, 0);
  const std::string watch = wordAt(rest, 1);
  hostToken_ = wordAt(rest, 2);
  if (!hosts::isCapability(player) || !hosts::isCapability(watch) ||
      !hosts::isCapability(hostToken_)) {
    error = "the server's room is not written as a room is";
    return false;
  }
  // The stream goes out from its first line.
  if (!connection_->next(message, GREETING_MILLISECONDS, error) || message != "at 0") {
    error = "the server opened no room";
    return false;
  }
  sentUpTo_ = 0;
  playerLink_ = hosts::linkText(server, hosts::LinkKind::Play, player, roomId_);
  watchLink_ = hosts::linkText(server, hosts::LinkKind::Watch, watch, roomId_);
  hosting_ = true;
  return true;
}

// The recording's comment is the file's own; the stream holds the lines a
// machine plays.
bool Online::join(const hosts::OnlineLink& link, const std::string& caFile,
                  pc::MachineConfig& config, std::string& error) {
  caFile_ = caFile;
  if (!open(link.server, link.roomId, error)) return false;
  const bool play = link.kind == hosts::LinkKind::Play;
  kind_ = link.kind;
  capability_ = link.capability;
  connection_->send(greeting());
  std::string message;
  std::string rest;
  if (!connection_->next(message, GREETING_MILLISECONDS, error)) {
    error = (play ? "no seat was given: " : "the room cannot be watched: ") + error;
    return false;
  }
  if (wordOf(message, rest) != "seat" || (rest != "watcher" && rest.rfind("black ", 0) != 0)) {
    error = "the server gave no seat";
    return false;
  }
  seat_ = rest == "watcher" ? hosts::Seat::Watcher : hosts::Seat::Black;
  seatToken_ = wordAt(rest, 1);
  // The header's three lines come first; the machine's conditions are
  // known once they are read.
  for (;;) {
    const hosts::PowerOn& on = stream_.powerOn();
    if (on.timeOfDayClocks >= 0 && on.retrace != hosts::OnOff::Unset &&
        on.mouse != hosts::OnOff::Unset)
      break;
    if (!connection_->next(message, GREETING_MILLISECONDS, error)) {
      error = "the host's game did not come: " + error;
      return false;
    }
    if (wordOf(message, rest) != "line") continue;
    ++linesHeld_;
    hosts::ScriptReader::LineKind kind;
    hosts::Step step;
    std::string why;
    if (!stream_.read(rest, kind, step, why)) {
      error = "the host's game does not start as a recording does (" + why + ")";
      return false;
    }
    if (kind == hosts::ScriptReader::LineKind::Step) earlyLines_.push_back(rest);
  }
  config.timeOfDayClocks = stream_.powerOn().timeOfDayClocks;
  config.retracePresent = stream_.powerOn().retrace == hosts::OnOff::On;
  config.mousePresent = stream_.powerOn().mouse == hosts::OnOff::On;
  following_ = true;
  return true;
}

// While the connection is away the player's input goes nowhere, as it would
// on a machine without a host.
void Online::sendKey(const hosts::KeyCode& key) {
  if (following_ && seat_ == hosts::Seat::Black && reach_ == Reach::Connected)
    connection_->send("key " + hosts::keyWord(key, true));
}

void Online::sendMouse(int16_t x, int16_t y, uint16_t buttons) {
  if (!following_ || seat_ != hosts::Seat::Black || buttons == sentButtons_ ||
      reach_ != Reach::Connected)
    return;
  sentButtons_ = buttons;
  connection_->send("mouse " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(buttons));
}

void Online::sendFault(int index) {
  if (following_) connection_->send("fault " + std::to_string(index));
}

void Online::takeLine(const std::string& line, hosts::PacedHost& machine) {
  hosts::ScriptReader::LineKind kind;
  hosts::Step step;
  std::string why;
  if (!stream_.read(line, kind, step, why)) {
    stopFollowing("the host's stream line " + std::to_string(stream_.lineNumber() + 1) +
                      " is refused (" + why + ")",
                  machine);
    return;
  }
  if (kind != hosts::ScriptReader::LineKind::Step) return;
  if (step.kind == hosts::StepKind::End) {
    machine.holdTo(step.clock);
    stopFollowing("the host's game has ended here: play on alone", machine);
    return;
  }
  if (!machine.follow(step, why)) {
    stopFollowing("the host's stream cannot be followed (" + why + ")", machine);
    return;
  }
  if (step.kind == hosts::StepKind::Check && margin_.besideLast(step.clock)) return;
  machine.holdTo(step.clock - margin_.afterLine(steadyClock(), step.clock));
}

void Online::stopFollowing(const std::string& why, hosts::PacedHost& machine) {
  if (!following_) return;
  following_ = false;
  stopped_ = false;
  machine.stopAt(INT64_MAX);
  tell(why);
}

void Online::streamLine(const std::string& line) {
  if (!hosting_ || line.empty() || line.front() == '#') return;
  streamLines_.push_back("line " + line);
  sendStream();
}

// Only once every line recorded has gone out: the reach says none before it
// is still to come.
void Online::tellReach(int64_t lastInput, int64_t clock) {
  if (!hosting_ || sentUpTo_ < 0 || sentUpTo_ < static_cast<int>(streamLines_.size())) return;
  if (reachTeller_.tellAt(lastInput, clock)) connection_->send(hosts::reachMessage(clock));
}

void Online::takeReach(const std::string& argument, hosts::PacedHost& machine) {
  const int64_t to = hosts::followedReach(argument, stream_.lastClock());
  if (to >= 0) machine.mayRunTo(to);
}

void Online::sendStream() {
  if (sentUpTo_ < 0) return;
  while (sentUpTo_ < static_cast<int>(streamLines_.size()))
    connection_->send(streamLines_[sentUpTo_++]);
}

std::string Online::greeting() const {
  if (hosting_) return "host " + hostToken_;
  const std::string from = " " + std::to_string(linesHeld_);
  if (kind_ == hosts::LinkKind::Watch) return "watch " + capability_ + from;
  return "join " + capability_ + from + (seatToken_.empty() ? "" : " " + seatToken_);
}

// A connection that drops is opened again and greeted with the host's or the
// seat's token and the lines held, unless the server ended it on purpose or
// there is nothing left to follow.
void Online::keepConnected(hosts::PacedHost& machine) {
  if (reach_ == Reach::Offline) return;
  if (!greeted_ && connection_->opened()) {
    connection_->send(greeting());
    greeted_ = true;
    return;
  }
  std::string reason;
  if (!connection_->closed(reason)) return;
  if (connection_->closedByServer() || (!hosting_ && !following_)) {
    reach_ = Reach::Offline;
    guestRequests_.clear();
    tell("the online session has ended: " + reason);
    stopFollowing("the machine is yours: play on alone", machine);
    return;
  }
  if (reach_ == Reach::Connected) {
    reach_ = Reach::Reconnecting;
    sentUpTo_ = -1;
    guestIn_ = false;
    guestRequests_.clear();
    tell(reason + "; reconnecting");
  }
  retry();
}

void Online::retry() {
  retryMilliseconds_ = retryMilliseconds_ == 0
                           ? FIRST_RETRY_MILLISECONDS
                           : std::min(LAST_RETRY_MILLISECONDS, 2 * retryMilliseconds_);
  greeted_ = false;
  connection_->reopen(retryMilliseconds_);
}

void Online::endStream(int64_t clock) {
  streamLine(hosts::clockWord(clock) + " check " + hosts::stateLine());
  streamLine(hosts::clockWord(clock) + " end");
}

bool Online::admitted(hosts::InputKind kind) const {
  return !hosting_ || hosts::seatMayEnter(hosts::Seat::White, kind, hosts::currentSeatView());
}

void Online::start(hosts::PacedHost& machine) {
  for (const std::string& line : earlyLines_) takeLine(line, machine);
  earlyLines_.clear();
  for (const std::string& message : connection_->take()) handle(message, machine);
}

void Online::pump(hosts::PacedHost& machine, bool waiting) {
  for (const std::string& message : connection_->take()) handle(message, machine);
  keepConnected(machine);
  // While the stream cannot come the machine waits where it is, or what the
  // host plays meanwhile would be in its past when it comes; it goes on with
  // the first line that comes after.
  const bool cutOff = following_ && (reach_ != Reach::Connected || hostAway_);
  if (cutOff && !stopped_) {
    stopped_ = true;
    machine.stopAt(pc::now());
  }
  // One request at a wait: the program answers it before the next is
  // judged, so a second Enter cannot slip in on the turn the first ends.
  while (waiting && !guestRequests_.empty()) {
    const std::string request = guestRequests_.front();
    guestRequests_.pop_front();
    std::string refusal;
    const hosts::GuestVerdict verdict =
        guestInput_.enter(machine, request, hosts::currentSeatView(), refusal);
    if (verdict == hosts::GuestVerdict::Entered) break;
    if (verdict == hosts::GuestVerdict::Refused)
      std::fprintf(stderr, "korvelan: a guest's request refused (%s)\n", refusal.c_str());
  }
  // The rest wait for the program's next wait, which this wakes.
  if (!guestRequests_.empty()) wakeHost();
  showStatus();
}

void Online::handle(const std::string& message, hosts::PacedHost& machine) {
  std::string rest;
  const std::string word = wordOf(message, rest);
  if (word == "line") {
    ++linesHeld_;
    if (stopped_ && reach_ == Reach::Connected && !hostAway_) {
      stopped_ = false;
      machine.stopAt(INT64_MAX);
    }
    if (following_) takeLine(rest, machine);
  } else if (word == "reach") {
    if (following_) takeReach(rest, machine);
  } else if (word == "at") {
    // The greeting is answered: the session goes on from here.
    const bool back = reach_ == Reach::Reconnecting;
    reach_ = Reach::Connected;
    retryMilliseconds_ = 0;
    int held = 0;
    if (hosting_ && hosts::parseDecimal(rest, 0, MOST_STREAM_LINES, held)) {
      sentUpTo_ = std::min(held, static_cast<int>(streamLines_.size()));
      sendStream();
    }
    if (back) tell("the connection is back");
  } else if (word == "room" && hosting_) {
    if (hosts::isCapability(wordAt(rest, 2))) hostToken_ = wordAt(rest, 2);
  } else if (word == "seat" && !hosting_) {
    // Told again after a reconnect; the host is there unless it is said not to be.
    seat_ = wordAt(rest, 0) == "black" ? hosts::Seat::Black : hosts::Seat::Watcher;
    if (!wordAt(rest, 1).empty()) seatToken_ = wordAt(rest, 1);
    hostAway_ = false;
  } else if (word == "host" && !hosting_) {
    hostAway_ = rest == "away";
    tell(hostAway_ ? "the host has gone; waiting for the host" : "the host is back");
  } else if (word == "input" && hosting_) {
    if (guestRequests_.size() < MOST_WAITING_REQUESTS) guestRequests_.push_back(rest);
  } else if (word == "guest" && hosting_) {
    guestIn_ = rest == "in";
    tell(guestIn_ ? "your opponent has come" : "your opponent has gone");
  } else if (word == "fault") {
    // Only the line's number, never what else a participant wrote.
    const size_t digits = rest.find_first_not_of("0123456789");
    if (!rest.empty() && digits == std::string::npos && rest.size() < 10)
      tell("a participant's machine took another course at stream line " + rest);
  } else if (word == "over") {
    tell("the online session is over");
  }
}

void Online::tell(const std::string& notice) {
  showNotice(notice);
  std::printf("korvelan: %s\n", notice.c_str());
  std::fflush(stdout);
}

void Online::showStatus() {
  const hosts::SeatView view = hosts::currentSeatView();
  std::string status = seat_ == hosts::Seat::White   ? "you play White, "
                       : seat_ == hosts::Seat::Black ? "you play Black, "
                                                     : "you watch, ";
  if (!view.twoPlayerGame)
    status += "no two-player game";
  else
    status += view.sideToMove == WHITE ? "White to move" : "Black to move";
  if (reach_ == Reach::Offline)
    status += ", offline";
  else if (reach_ == Reach::Reconnecting)
    status += ", reconnecting";
  else if (hosting_)
    status += guestIn_ ? ", opponent here" : ", waiting for the opponent";
  else if (!following_)
    status += ", the game is yours";
  else
    status += hostAway_ ? ", waiting for the host" : ", connected";
  if (hosting_) status += " - play " + playerLink_ + " - watch " + watchLink_;
  setTitleStatus(status);
}

void Online::close() {
  connection_->close();
}

}  // namespace desktop
