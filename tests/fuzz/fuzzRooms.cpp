// Feeds the server's rooms arbitrary connections, messages, closes and the
// passing of time, as strangers on the network may send anything. The input
// is lines of text, one event each:
//   oCAR    connection C (a digit or small letter) opens from address A,
//           naming room id R (0-2, or anything else for none)
//   mC TEXT connection C sends TEXT, in which $P, $W, $H and $S stand for the
//           last player link, watch link, host token and seat token handed out
//   cC      connection C goes
//   tN      N + 1 tenths of a second pass (minutes, with anything after N),
//           and the rooms expire what is due
// Besides the sanitizers' own checks, it stops on rooms that break their
// word: nothing is sent to a connection after it was closed or before it was
// opened, every message and close reason is a line of plain text, the
// rooms stay within their limit, and the log never holds a link or token.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "server/rooms.h"

namespace {

void stop(const char* broken, std::string_view detail) {
  std::fprintf(stderr, "rooms: %s (%.*s)\n", broken, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool plainLine(std::string_view text) {
  for (char c : text)
    if (c < ' ' || c > '~') return false;
  return true;
}

const char* const ROOM_IDS[] = {"roomIdroomIdroomIdroo0", "roomIdroomIdroomIdroo1",
                                "roomIdroomIdroomIdroo2"};

struct Watching : server::Transport {
  std::set<server::ConnectionId> open;  // opened and not closed by the rooms
  std::set<server::ConnectionId> closedByRooms;
  std::vector<std::string> secrets;  // every link and token handed out
  std::string player, watch, host, seat;

  void send(server::ConnectionId connection, server::Message shared) override {
    const std::string message(shared.view());
    if (!open.count(connection)) stop("a message to a connection that is not open", message);
    if (message.empty() || !plainLine(message)) stop("a message that is no plain line", message);
    std::istringstream words(message);
    std::string kind, a, b, c;
    words >> kind >> a >> b >> c;
    if (kind == "room") {
      player = a, watch = b, host = c;
      secrets.insert(secrets.end(), {a, b, c});
    } else if (kind == "seat" && a == "black") {
      seat = b;
      secrets.push_back(b);
    }
  }
  void close(server::ConnectionId connection, server::CloseCode, std::string reason) override {
    if (!open.count(connection)) stop("a close of a connection that is not open", reason);
    // Its length is the transport's to cut to what a close frame holds.
    if (reason.empty() || !plainLine(reason)) stop("a close reason that is no plain line", reason);
    open.erase(connection);
    closedByRooms.insert(connection);
  }
};

std::string expand(std::string_view text, const Watching& watching) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size()) {
      const char which = text[i + 1];
      const std::string* secret = which == 'P'   ? &watching.player
                                  : which == 'W' ? &watching.watch
                                  : which == 'H' ? &watching.host
                                  : which == 'S' ? &watching.seat
                                                 : nullptr;
      if (secret != nullptr) {
        out += *secret;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  server::Limits limits;
  limits.maxRooms = 3;
  limits.watchersPerRoom = 2;
  limits.streamBytes = 4096;
  limits.wrongLinksPerMinute = 3;
  Watching watching;
  std::ostringstream log;
  server::Rooms rooms(limits, watching, log);
  std::set<server::ConnectionId> known;  // opened at some time
  int64_t now = 1000;

  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.size() < 2) continue;
    // Each connection opens once, as the network never reuses an id.
    const size_t name = std::string_view("0123456789abcdefghijklmnopqrstuvwxyz").find(line[1]);
    if (name == std::string_view::npos) continue;
    const server::ConnectionId id = name + 1;
    if (line[0] == 'o' && line.size() >= 4 && !known.count(id)) {
      const int room = line[3] - '0';
      known.insert(id);
      watching.open.insert(id);
      rooms.opened(id, now, line.substr(2, 1), room >= 0 && room < 3 ? ROOM_IDS[room] : "");
    } else if (line[0] == 'm' && known.count(id) && line.size() >= 3) {
      const std::string message = expand(line.substr(3), watching);
      if (watching.open.count(id)) rooms.received(id, message, now);
    } else if (line[0] == 'c' && known.count(id)) {
      rooms.closed(id, now);
      watching.open.erase(id);
    } else if (line[0] == 't') {
      now += 100 * static_cast<int64_t>(name + 1) * (line.size() > 2 ? 600 : 1);
      rooms.expire(now);
    }
    if (rooms.roomCount() > limits.maxRooms) stop("more rooms than the limit", line);
  }
  const std::string written = log.str();
  for (const std::string& secret : watching.secrets)
    if (!secret.empty() && written.find(secret) != std::string::npos)
      stop("the log holds a link or token", secret);
  return 0;
}
