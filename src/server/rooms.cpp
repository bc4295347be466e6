#include "server/rooms.h"

#include <algorithm>

#include "hosts/shared/decimal.h"
#include "hosts/shared/streamReach.h"
#include "server/capabilities.h"

namespace server {

struct Rooms::Room {
  uint64_t serial = 0;
  std::string id;          // the room id its connections' requests name; may be empty
  std::string playerLink;  // seats the guest, once
  std::string watchLink;
  std::string hostToken;   // lets the host back in after a dropped connection
  std::string guestToken;  // lets the seated guest back in; empty until then
  ConnectionId host = 0;
  ConnectionId guest = 0;
  std::vector<ConnectionId> watchers;
  hosts::ScriptReader reader;
  std::vector<Message> stream;  // every "line ..." message, from the start
  size_t streamBytes = 0;
  int reachesTold = 0;     // since the stream's last line
  int64_t lastReach = -1;  // the host's last word of its reach
  bool ended = false;
  int64_t emptySinceMs = 0;  // when its last connection went
};

namespace {

std::string_view nextWord(std::string_view& text) {
  const size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return word;
}

// A line number of a room's stream: fewer than a thousand million.
bool parseCount(std::string_view text, size_t& value) {
  int64_t count = 0;
  if (!hosts::parseDecimal(text, 0, 999999999, count)) return false;
  value = static_cast<size_t>(count);
  return true;
}

// A ping's token comes back as it went: short and printable.
bool plainToken(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

// An input request: one key by its script name, or the mouse's position and
// buttons; no time, which only the host's machine gives.
bool validInput(std::string_view kind, std::string_view arguments) {
  if (kind == "key") {
    if (arguments.empty() || arguments.find(' ') != std::string_view::npos) return false;
    hosts::KeyCode key;
    return hosts::keyForName(arguments, true, key) != hosts::KeyFound::Unknown ||
           hosts::keyForName(arguments, false, key) != hosts::KeyFound::Unknown;
  }
  if (kind == "mouse") {
    const int highest[3] = {32767, 32767, 7};
    for (int i = 0; i < 3; ++i) {
      const std::string_view word = nextWord(arguments);
      int value = 0;
      if (!hosts::parseDecimal(word, 0, highest[i], value)) return false;
    }
    return arguments.empty();
  }
  return false;
}

// The action a timed stream line names, or the header word.
std::string_view actionOf(std::string_view line) {
  const std::string_view first = nextWord(line);
  if (first == "time-of-day" || first == "retrace" || first == "mouse") return "header";
  while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return nextWord(line);
}

}  // namespace

Rooms::Rooms(const Limits& limits, Transport& transport, std::ostream& log)
    : limits_(limits), transport_(transport), log_(log) {}

Rooms::~Rooms() = default;

double Rooms::Allowance::available(double perSecond, double burst, int64_t nowMs) const {
  return std::min(burst, left + perSecond * static_cast<double>(nowMs - atMs) / 1000.0);
}

bool Rooms::Allowance::take(double perSecond, double burst, int64_t nowMs) {
  left = available(perSecond, burst, nowMs);
  atMs = nowMs;
  if (left < 1) return false;
  left -= 1;
  return true;
}

void Rooms::opened(ConnectionId connection, int64_t nowMs, std::string_view address,
                   std::string_view roomId) {
  Connection& entry = connections_[connection];
  entry.openedMs = nowMs;
  entry.messages = {static_cast<double>(limits_.messagesPerSecond), nowMs};
  entry.address = address;
  entry.roomId = roomId;
}

void Rooms::received(ConnectionId id, std::string_view message, int64_t nowMs) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  Connection& connection = found->second;
  // Every message is a line of plain text: nothing that could end a line in
  // a recording or drive a terminal.
  if (!std::all_of(message.begin(), message.end(), [](char c) { return c >= ' ' && c < 127; }))
    return refuse(id, CloseCode::Policy, "not a line of plain text");
  const bool host = connection.role == Role::Host;
  const bool streamLine = host && message.starts_with("line ");
  if (message.size() > (streamLine ? limits_.lineMessageBytes : limits_.messageBytes))
    return refuse(id, CloseCode::TooBig, "message too large");
  // A steady allowance of messages a second, with a second's worth in hand.
  // The host's stream lines are held to the stream's size instead: a replay
  // may send many at once; and its reaches to a few after each line.
  const double rate = limits_.messagesPerSecond;
  const bool heldToTheStream = streamLine || (host && message.starts_with("reach "));
  if (!heldToTheStream && !connection.messages.take(rate, rate, nowMs))
    return refuse(id, CloseCode::Policy, "too many messages");
  if (connection.role == Role::Greeting) return greet(id, connection, message, nowMs);
  if (connection.role == Role::Host) return fromHost(id, *connection.room, message);
  fromParticipant(id, connection, message);
}

void Rooms::greet(ConnectionId id, Connection& connection, std::string_view message,
                  int64_t nowMs) {
  std::string_view rest = message;
  const std::string_view kind = nextWord(rest);
  if (kind == "host" && rest.empty()) return openRoom(id, connection);
  std::string_view link;
  std::string_view from;
  std::string_view seatToken;
  if (kind == "join" || kind == "watch") {
    link = nextWord(rest);
    from = nextWord(rest);
    seatToken = nextWord(rest);
    if (!rest.empty() || (kind == "watch" && !seatToken.empty()))
      return refuse(id, CloseCode::Policy, "malformed greeting");
  } else if (kind == "host") {
    link = rest;
  } else {
    return refuse(id, CloseCode::Policy, "malformed greeting");
  }
  // An address that has tried too many links that open nothing is not
  // answered at all for a while, so guessing goes no faster than the allowance.
  const double perSecond = limits_.wrongLinksPerMinute / 60.0;
  const double burst = limits_.wrongLinksPerMinute;
  auto [wrong, fresh] = wrongLinks_.try_emplace(connection.address, Allowance{burst, nowMs});
  if (wrong->second.available(perSecond, burst, nowMs) < 1)
    return refuse(id, CloseCode::TryLater, "too many wrong links from this address; try later");
  Room* room = findRoom(connection, link,
                        kind == "host"   ? &Room::hostToken
                        : kind == "join" ? &Room::playerLink
                                         : &Room::watchLink);
  if (room == nullptr) {
    wrong->second.take(perSecond, burst, nowMs);
    return refuse(id, CloseCode::Policy, "no such room");
  }
  if (fresh) wrongLinks_.erase(wrong);
  if (kind == "host") return resumeHost(id, connection, *room);
  joinRoom(id, connection, *room, kind == "join", from, seatToken);
}

void Rooms::openRoom(ConnectionId id, Connection& connection) {
  if (rooms_.size() >= limits_.maxRooms)
    return refuse(id, CloseCode::TryLater, "no room free on this server");
  // The host made the id up at random: taken already, it makes up another.
  if (!connection.roomId.empty() && roomsById_.count(connection.roomId))
    return refuse(id, CloseCode::Policy, "room id in use");
  auto room = std::make_unique<Room>();
  room->serial = nextSerial_++;
  room->id = connection.roomId;
  if (!room->id.empty()) roomsById_[room->id] = room.get();
  room->playerLink = newCapability();
  room->watchLink = newCapability();
  room->hostToken = newCapability();
  room->host = id;
  connection.role = Role::Host;
  connection.room = room.get();
  tell(id, "room " + room->playerLink + " " + room->watchLink + " " + room->hostToken);
  tell(id, "at 0");
  logRoom(*room, "opened (" + std::to_string(rooms_.size() + 1) + " rooms)");
  rooms_.push_back(std::move(room));
}

// A seat's holder coming back on a new connection: the old one, if it is
// still there, is closed and forgotten.
void Rooms::takeSeat(ConnectionId& seat, ConnectionId id) {
  if (seat != 0) {
    connections_.erase(seat);
    transport_.close(seat, CloseCode::Normal, "replaced by a new connection");
  }
  seat = id;
}

void Rooms::resumeHost(ConnectionId id, Connection& connection, Room& room) {
  takeSeat(room.host, id);
  connection.role = Role::Host;
  connection.room = &room;
  tell(id, "room " + room.playerLink + " " + room.watchLink + " " + room.hostToken);
  tell(id, "at " + std::to_string(room.stream.size()));
  if (room.guest != 0) tell(id, "guest in");
  relay(room, Message("host back"), id);
  logRoom(room, "host back");
}

void Rooms::joinRoom(ConnectionId id, Connection& connection, Room& room, bool playerLink,
                     std::string_view from, std::string_view seatToken) {
  size_t start = 0;
  if (!parseCount(from, start) || start > room.stream.size())
    return refuse(id, CloseCode::Policy, "no such line in the stream");
  const bool newGuest = playerLink && room.guestToken.empty() && seatToken.empty();
  const bool returningGuest =
      playerLink && !room.guestToken.empty() && sameCapability(seatToken, room.guestToken);
  if (newGuest || returningGuest) {
    if (newGuest) room.guestToken = newCapability();
    takeSeat(room.guest, id);
    connection.role = Role::Guest;
    tell(id, "seat black " + room.guestToken);
    if (room.host != 0) tell(room.host, "guest in");
    logRoom(room, newGuest ? "guest seated as Black" : "guest back");
  } else {
    if (room.watchers.size() >= limits_.watchersPerRoom)
      return refuse(id, CloseCode::TryLater, "the room has all the watchers it takes");
    room.watchers.push_back(id);
    connection.role = Role::Watcher;
    tell(id, "seat watcher");
    logRoom(room, "watcher in (" + std::to_string(room.watchers.size()) + " watching)");
  }
  connection.room = &room;
  tell(id, "at " + std::to_string(start));
  for (size_t i = start; i < room.stream.size(); ++i) transport_.send(id, room.stream[i]);
  if (room.host == 0 && !room.ended) tell(id, "host away");
}

void Rooms::fromHost(ConnectionId id, Room& room, std::string_view message) {
  std::string_view rest = message;
  const std::string_view kind = nextWord(rest);
  if (kind == "ping" && plainToken(rest)) return tell(id, "pong " + std::string(rest));
  if (kind == "reach") {
    int64_t clock = 0;
    if (room.ended || !hosts::readReach(rest, clock) ||
        !hosts::reachAllowed(room.reader.lastClock(), room.reachesTold, room.lastReach, clock))
      return refuse(id, CloseCode::Policy, "a reach the stream does not allow");
    ++room.reachesTold;
    room.lastReach = clock;
    // For the followers at this moment only: a late joiner has no use for it.
    return relay(room, Message(message), id);
  }
  if (kind != "line") return refuse(id, CloseCode::Policy, "a host sends stream lines");
  const std::string_view action = actionOf(rest);
  if (action != "header" && action != "key" && action != "numlock" && action != "mouse" &&
      action != "check" && action != "end")
    return refuse(id, CloseCode::Policy, "not a line of a recording");
  hosts::ScriptReader next = room.reader;
  hosts::ScriptReader::LineKind lineKind;
  hosts::Step step;
  std::string why;
  if (!next.read(rest, lineKind, step, why))
    return refuse(id, CloseCode::Policy, "line refused: " + why);
  if (room.streamBytes + message.size() > limits_.streamBytes)
    return endRoom(room, "the stream is full");
  room.reader = next;
  room.reachesTold = 0;
  room.streamBytes += message.size();
  room.stream.emplace_back(message);
  relay(room, room.stream.back(), id);
  if (room.reader.ended()) {
    room.ended = true;
    logRoom(room, "stream ended after " + std::to_string(room.stream.size()) + " lines");
  }
}

void Rooms::fromParticipant(ConnectionId id, Connection& connection, std::string_view message) {
  Room& room = *connection.room;
  std::string_view rest = message;
  const std::string_view kind = nextWord(rest);
  if (kind == "ping" && plainToken(rest)) return tell(id, "pong " + std::string(rest));
  if (kind == "fault") {
    // A machine that met a check differently: the line's number only, never its text.
    size_t line = 0;
    if (!parseCount(rest, line) || line >= room.stream.size())
      return refuse(id, CloseCode::Policy, "malformed fault report");
    if (room.host != 0) tell(room.host, "fault " + std::to_string(line));
    return logRoom(room, std::string(connection.role == Role::Guest ? "guest" : "watcher") +
                             " met line " + std::to_string(line) + " differently");
  }
  if (connection.role == Role::Watcher) return refuse(id, CloseCode::Policy, "watchers only watch");
  if (!validInput(kind, rest)) return refuse(id, CloseCode::Policy, "not an input request");
  if (room.host != 0 && !room.ended) tell(room.host, "input " + std::string(message));
}

void Rooms::relay(Room& room, const Message& message, ConnectionId except) {
  if (room.host != 0 && room.host != except) transport_.send(room.host, message);
  if (room.guest != 0 && room.guest != except) transport_.send(room.guest, message);
  for (ConnectionId watcher : room.watchers)
    if (watcher != except) transport_.send(watcher, message);
}

void Rooms::tell(ConnectionId id, std::string_view text) {
  transport_.send(id, Message(text));
}

void Rooms::refuse(ConnectionId id, CloseCode code, std::string reason) {
  const auto found = connections_.find(id);
  if (found != connections_.end() && found->second.room != nullptr) {
    // The reason's words after a colon may quote what was sent: not for the log.
    logRoom(*found->second.room, "connection closed: " + reason.substr(0, reason.find(':')));
  }
  if (found != connections_.end()) leave(id, found->second, -1);
  transport_.close(id, code, std::move(reason));
}

void Rooms::closed(ConnectionId id, int64_t nowMs) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  leave(id, found->second, nowMs);
}

// Takes the connection out of its room and forgets it. A time of -1 is a
// refusal's: the room's idle clock starts at its next expire().
void Rooms::leave(ConnectionId id, Connection& connection, int64_t nowMs) {
  Room* room = connection.room;
  const Role role = connection.role;
  connections_.erase(id);
  if (room == nullptr) return;
  if (role == Role::Host) {
    room->host = 0;
    if (!room->ended) relay(*room, Message("host away"), 0);
    logRoom(*room, "host away");
  } else if (role == Role::Guest) {
    room->guest = 0;
    if (room->host != 0) tell(room->host, "guest away");
    logRoom(*room, "guest away");
  } else {
    std::erase(room->watchers, id);
    logRoom(*room, "watcher out (" + std::to_string(room->watchers.size()) + " watching)");
  }
  if (room->host == 0 && room->guest == 0 && room->watchers.empty()) room->emptySinceMs = nowMs;
}

void Rooms::endRoom(Room& room, std::string_view why) {
  logRoom(room, "ended: " + std::string(why));
  std::vector<ConnectionId> everyone = room.watchers;
  if (room.host != 0) everyone.push_back(room.host);
  if (room.guest != 0) everyone.push_back(room.guest);
  for (ConnectionId id : everyone) {
    connections_.erase(id);
    tell(id, "over " + std::string(why));
    transport_.close(id, CloseCode::Normal, std::string(why));
  }
  forget(room);
}

void Rooms::forget(Room& room) {
  if (!room.id.empty()) roomsById_.erase(room.id);
  std::erase_if(rooms_, [&](const std::unique_ptr<Room>& held) { return held.get() == &room; });
}

void Rooms::expire(int64_t nowMs) {
  std::vector<ConnectionId> silent;
  for (const auto& [id, connection] : connections_)
    if (connection.role == Role::Greeting && nowMs - connection.openedMs >= limits_.greetingMs)
      silent.push_back(id);
  for (ConnectionId id : silent) refuse(id, CloseCode::Policy, "no greeting");
  std::vector<Room*> expired;
  for (const auto& room : rooms_) {
    if (room->host != 0 || room->guest != 0 || !room->watchers.empty()) continue;
    if (room->emptySinceMs < 0) room->emptySinceMs = nowMs;
    if (nowMs - room->emptySinceMs < limits_.idleMs) continue;
    logRoom(*room, "expired");
    expired.push_back(room.get());
  }
  for (Room* room : expired) forget(*room);
  const double perSecond = limits_.wrongLinksPerMinute / 60.0;
  std::erase_if(wrongLinks_, [&](const auto& entry) {
    const double burst = limits_.wrongLinksPerMinute;
    return entry.second.available(perSecond, burst, nowMs) >= burst;
  });
}

Rooms::Room* Rooms::findRoom(const Connection& connection, std::string_view capability,
                             std::string Room::*which) {
  const bool wellFormed = looksLikeCapability(capability);
  // A request that names its room is looked up in that room only: the room
  // id is no secret, and the capability is compared in full all the same.
  if (!connection.roomId.empty()) {
    const auto named = roomsById_.find(connection.roomId);
    if (named == roomsById_.end()) return nullptr;
    return sameCapability(capability, (*named->second).*which) && wellFormed ? named->second
                                                                             : nullptr;
  }
  // Every room is looked at, each compared in full, so the time taken says
  // nothing about how near a guess came.
  Room* found = nullptr;
  for (const auto& room : rooms_)
    if (sameCapability(capability, (*room).*which) && wellFormed) found = room.get();
  return found;
}

void Rooms::logRoom(const Room& room, std::string_view event) {
  log_ << "korvelan-server: room " << room.serial << ": " << event << "\n";
  log_.flush();
}

}  // namespace server
