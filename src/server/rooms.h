// The rooms of online sessions: who holds which seat, the stream each room's
// host sends and every participant replays, and the limits every connection
// is held to. Plain messages in and out; the network is someone else's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosts/shared/script.h"
#include "server/message.h"

namespace server {

using ConnectionId = uint64_t;

struct Limits {
  size_t maxRooms = 256;
  size_t watchersPerRoom = 64;
  // Every message but the host's stream lines: a guest's input, a greeting.
  size_t messageBytes = 512;
  // A stream line with its "line " in front. A check of the largest board
  // runs to about 900 bytes, so the host's lines get more room.
  size_t lineMessageBytes = 2048;
  size_t streamBytes = 4 << 20;
  int messagesPerSecond = 50;  // from each connection, but for the host's stream lines
  // Links and tokens that open nothing, from one address: enough for a few
  // mistyped links, far too few to find a room by guessing.
  int wrongLinksPerMinute = 10;
  int64_t idleMs = 10 * 60 * 1000;
  int64_t greetingMs = 10 * 1000;
};

// WebSocket close codes, as the connection is told why it ends.
enum class CloseCode : uint16_t { Normal = 1000, Policy = 1008, TooBig = 1009, TryLater = 1013 };

// What the rooms ask of the connections. After close() the rooms forget the
// connection; the transport's later closed() for it is ignored.
class Transport {
 public:
  virtual ~Transport() = default;
  // The same message may go to many connections: each holds it, none copies it.
  virtual void send(ConnectionId connection, Message message) = 0;
  virtual void close(ConnectionId connection, CloseCode code, std::string reason) = 0;
};

class Rooms {
 public:
  // Room events go to `log`, a line each; never what anyone typed or sent.
  Rooms(const Limits& limits, Transport& transport, std::ostream& log);
  ~Rooms();

  // `address` is where the connection comes from, whose wrong links are
  // counted together. `roomId` is the room id its request named, if any:
  // the room the host opens, or the only one its greeting is looked up in.
  void opened(ConnectionId connection, int64_t nowMs, std::string_view address = {},
              std::string_view roomId = {});
  void received(ConnectionId connection, std::string_view message, int64_t nowMs);
  void closed(ConnectionId connection, int64_t nowMs);
  // Ends rooms idle too long and connections that never said who they are,
  // and forgets the addresses whose wrong links are all forgiven.
  void expire(int64_t nowMs);

  size_t roomCount() const { return rooms_.size(); }
  const Limits& limits() const { return limits_; }

 private:
  struct Room;
  enum class Role { Greeting, Host, Guest, Watcher };
  // So many a second, with `burst` in hand: what is left and when that was.
  struct Allowance {
    double left = 0;
    int64_t atMs = 0;
    double available(double perSecond, double burst, int64_t nowMs) const;
    bool take(double perSecond, double burst, int64_t nowMs);
  };
  struct Connection {
    Role role = Role::Greeting;
    Room* room = nullptr;
    int64_t openedMs = 0;
    Allowance messages;
    std::string address;
    std::string roomId;
  };

  void greet(ConnectionId id, Connection& connection, std::string_view message, int64_t nowMs);
  void fromHost(ConnectionId id, Room& room, std::string_view message);
  void fromParticipant(ConnectionId id, Connection& connection, std::string_view message);
  void openRoom(ConnectionId id, Connection& connection);
  void takeSeat(ConnectionId& seat, ConnectionId id);
  void resumeHost(ConnectionId id, Connection& connection, Room& room);
  void joinRoom(ConnectionId id, Connection& connection, Room& room, bool playerLink,
                std::string_view from, std::string_view seatToken);
  void relay(Room& room, const Message& message, ConnectionId except);
  void tell(ConnectionId id, std::string_view text);
  void refuse(ConnectionId id, CloseCode code, std::string reason);
  void leave(ConnectionId id, Connection& connection, int64_t nowMs);
  void endRoom(Room& room, std::string_view why);
  void forget(Room& room);
  void logRoom(const Room& room, std::string_view event);
  Room* findRoom(const Connection& connection, std::string_view capability,
                 std::string Room::*which);

  Limits limits_;
  Transport& transport_;
  std::ostream& log_;
  std::unordered_map<ConnectionId, Connection> connections_;
  std::vector<std::unique_ptr<Room>> rooms_;
  std::unordered_map<std::string, Room*> roomsById_;
  std::unordered_map<std::string, Allowance> wrongLinks_;  // by address
  uint64_t nextSerial_ = 1;
};

}  // namespace server
