#include "hosts/sdl/desktopOnline.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/systemRandom.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/stateLine.h"
#include "rules/board.h"

namespace desktop {

namespace {

constexpr int GREETING_MILLISECONDS = 5000;
// How far the follower's machine keeps behind the stream's newest line: room
// for the network's delay to change from line to line.
constexpr int64_t FOLLOW_MARGIN = 30 * hosts::CLOCKS_PER_MILLISECOND;
// A guest's requests waiting for the machine beyond these are dropped: the
// guest is far ahead of what the program can take.
constexpr size_t MOST_WAITING_REQUESTS = 64;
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
  return connection_->open(room, error);
}

bool Online::host(const hosts::OnlineServer& server, std::string& error) {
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
  const std::string player = rest.substr(0, rest.find(' '));
  const std::string watch = rest.size() > player.size() ? rest.substr(player.size() + 1, 22) : "";
  if (!hosts::isCapability(player) || !hosts::isCapability(watch)) {
    error = "the server's room is not written as a room is";
    return false;
  }
  playerLink_ = hosts::linkText(server, hosts::LinkKind::Play, player, roomId_);
  watchLink_ = hosts::linkText(server, hosts::LinkKind::Watch, watch, roomId_);
  hosting_ = true;
  return true;
}

// The recording's comment is the file's own; the stream holds the lines a
// machine plays.
bool Online::join(const hosts::OnlineLink& link, pc::MachineConfig& config, std::string& error) {
  if (!open(link.server, link.roomId, error)) return false;
  const bool play = link.kind == hosts::LinkKind::Play;
  connection_->send((play ? "join " : "watch ") + link.capability + " 0");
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

void Online::sendKey(const hosts::KeyCode& key) {
  if (following_ && seat_ == hosts::Seat::Black)
    connection_->send("key " + hosts::keyWord(key, true));
}

void Online::sendMouse(int16_t x, int16_t y, uint16_t buttons) {
  if (!following_ || seat_ != hosts::Seat::Black || buttons == sentButtons_) return;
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
                  " is refused (" + why + ")");
    return;
  }
  if (kind != hosts::ScriptReader::LineKind::Step) return;
  if (step.kind == hosts::StepKind::End) {
    machine.holdTo(step.clock);
    stopFollowing("the host's game has ended here: play on alone");
    return;
  }
  if (!machine.follow(step, why)) {
    stopFollowing("the host's stream cannot be followed (" + why + ")");
    return;
  }
  machine.holdTo(step.clock - FOLLOW_MARGIN);
}

void Online::stopFollowing(const std::string& why) {
  if (!following_) return;
  following_ = false;
  tell(why);
}

void Online::streamLine(const std::string& line) {
  if (hosting_ && !line.empty() && line.front() != '#') connection_->send("line " + line);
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
  std::string reason;
  if (!lost_ && connection_->closed(reason)) {
    lost_ = true;
    guestRequests_.clear();
    tell("the online session has ended: " + reason);
    stopFollowing("the machine is yours: play on alone");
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
    if (following_) takeLine(rest, machine);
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
  if (lost_)
    status += ", offline";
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
