#include "hosts/sdl/desktopOnline.h"

#include <SDL.h>

#include <cstdio>

#include "hosts/sdl/desktopWindow.h"
#include "rules/board.h"

namespace desktop {

namespace {

constexpr int GREETING_MILLISECONDS = 5000;
// A guest's requests waiting for the machine beyond these are dropped: the
// guest is far ahead of what the program can take.
constexpr size_t MOST_WAITING_REQUESTS = 64;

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

}  // namespace

bool Online::host(const hosts::OnlineServer& server, std::string& error) {
  connection_.arrived = wakeHost;
  if (!connection_.open(server, error)) return false;
  connection_.send("host");
  std::string message;
  if (!connection_.next(message, GREETING_MILLISECONDS, error)) {
    error = "no room was opened: " + error;
    return false;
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
  playerLink_ = hosts::linkText(server, hosts::LinkKind::Play, player);
  watchLink_ = hosts::linkText(server, hosts::LinkKind::Watch, watch);
  hosting_ = true;
  return true;
}

// The recording's comment is the file's own; the stream holds the lines a
// machine plays.
void Online::streamLine(const std::string& line) {
  if (hosting_ && !line.empty() && line.front() != '#') connection_.send("line " + line);
}

bool Online::admitted(hosts::InputKind kind) const {
  return !hosting_ || hosts::seatMayEnter(hosts::Seat::White, kind, hosts::currentSeatView());
}

void Online::pump(hosts::PacedHost& machine, bool waiting) {
  for (const std::string& message : connection_.take()) handle(message);
  std::string reason;
  if (!lost_ && connection_.closed(reason)) {
    lost_ = true;
    guestRequests_.clear();
    tell("the online session has ended: " + reason);
  }
  // One request at a wait: the program answers it before the next is
  // judged, so a second Enter cannot slip in on the turn the first ends.
  while (waiting && !guestRequests_.empty()) {
    const std::string request = guestRequests_.front();
    guestRequests_.pop_front();
    if (guestInput_.enter(machine, request, hosts::currentSeatView())) break;
  }
  // The rest wait for the program's next wait, which this wakes.
  if (!guestRequests_.empty()) wakeHost();
  showStatus();
}

void Online::handle(const std::string& message) {
  std::string rest;
  const std::string word = wordOf(message, rest);
  if (word == "input") {
    if (guestRequests_.size() < MOST_WAITING_REQUESTS) guestRequests_.push_back(rest);
  } else if (word == "guest") {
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
  std::string status = "you play White, ";
  if (!view.twoPlayerGame)
    status += "no two-player game (F5)";
  else
    status += view.sideToMove == WHITE ? "White to move" : "Black to move";
  if (lost_)
    status += ", offline";
  else
    status += guestIn_ ? ", opponent here" : ", waiting for the opponent";
  status += " - play " + playerLink_ + " - watch " + watchLink_;
  setTitleStatus(status);
}

void Online::close() {
  connection_.close();
}

}  // namespace desktop
