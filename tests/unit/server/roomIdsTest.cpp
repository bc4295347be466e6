// Rooms named by the room id of their connections' requests, as a balancer
// routes them, and the allowance of wrong links each address has.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server/rooms.h"

namespace {

using server::CloseCode;
using server::ConnectionId;

struct Transport : server::Transport {
  std::map<ConnectionId, std::vector<std::string>> sent;
  std::map<ConnectionId, std::pair<CloseCode, std::string>> closes;
  void send(ConnectionId connection, server::Message message) override {
    sent[connection].emplace_back(message.view());
  }
  void close(ConnectionId connection, CloseCode code, std::string reason) override {
    closes[connection] = {code, std::move(reason)};
  }
};

struct RoomIdsTest : testing::Test {
  server::Limits limits;
  Transport transport;
  std::ostringstream log;
  server::Rooms rooms{limits, transport, log};
  int64_t now = 1000;
  ConnectionId next = 1;

  // A new connection from `address` to the room `roomId` that says `greeting`.
  ConnectionId connect(const std::string& greeting, const std::string& roomId = {},
                       const std::string& address = "192.0.2.1") {
    const ConnectionId id = next++;
    rooms.opened(id, now, address, roomId);
    rooms.received(id, greeting, now);
    return id;
  }
  std::vector<std::string> reply(ConnectionId id) {
    std::istringstream in(transport.sent[id].at(0));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
  std::string closeReason(ConnectionId id) {
    return transport.closes.count(id) ? transport.closes[id].second : "";
  }
};

const std::string ROOM_A = "roomAroomAroomAroomA00";
const std::string ROOM_B = "roomBroomBroomBroomB00";

TEST_F(RoomIdsTest, ARoomIdNamesOneRoomAndItsLinksOpenItThroughThatIdOnly) {
  const ConnectionId hostA = connect("host", ROOM_A);
  const ConnectionId hostB = connect("host", ROOM_B);
  const auto a = reply(hostA);
  ASSERT_EQ(a.size(), 4u);
  // A second room under a taken id is refused; its host makes up another.
  EXPECT_EQ(closeReason(connect("host", ROOM_A)), "room id in use");
  EXPECT_EQ(rooms.roomCount(), 2u);

  EXPECT_EQ(reply(connect("join " + a[1] + " 0", ROOM_A)).at(0), "seat");
  EXPECT_EQ(reply(connect("watch " + a[2] + " 0", ROOM_A)).at(0), "seat");
  EXPECT_EQ(reply(connect("host " + a[3], ROOM_A)).at(0), "room");
  // Room A's links under room B's id, or an id no room has, open nothing.
  EXPECT_EQ(closeReason(connect("watch " + a[2] + " 0", ROOM_B)), "no such room");
  EXPECT_EQ(closeReason(connect("host " + a[3], "unknownunknownunknown0")), "no such room");
  // A request without an id finds any room, as on a server of its own.
  EXPECT_EQ(reply(connect("watch " + a[2] + " 0")).at(0), "seat");
  EXPECT_FALSE(transport.closes.count(hostB));

  // An ended room's id is free again.
  rooms.closed(hostB, now);
  now += limits.idleMs;
  rooms.expire(now);
  EXPECT_EQ(reply(connect("host", ROOM_B)).at(0), "room");
}

TEST_F(RoomIdsTest, AnAddressThatTriesTooManyWrongLinksIsNotAnsweredForAWhile) {
  const auto links = reply(connect("host", ROOM_A));
  const std::string wrong(22, 'A');
  const char* greetings[] = {"join %s 0", "watch %s 0", "host %s"};
  for (int i = 0; i < 10; ++i) {
    std::string greeting = greetings[i % 3];
    greeting.replace(greeting.find("%s"), 2, wrong);
    EXPECT_EQ(closeReason(connect(greeting, i % 2 ? ROOM_A : "")), "no such room") << i;
  }
  // Now even a right link from there is not looked at; another address's is.
  const std::string refused = "too many wrong links from this address; try later";
  const ConnectionId late = connect("watch " + links[2] + " 0", ROOM_A);
  EXPECT_EQ(closeReason(late), refused);
  EXPECT_EQ(transport.closes[late].first, CloseCode::TryLater);
  EXPECT_EQ(reply(connect("watch " + links[2] + " 0", ROOM_A, "192.0.2.2")).at(0), "seat");
  // Opening a room needs no link and is not held back.
  EXPECT_EQ(reply(connect("host", ROOM_B)).at(0), "room");
  // One wrong link is forgiven every six seconds, and all of them in a minute.
  now += 5900;
  EXPECT_EQ(closeReason(connect("watch " + links[2] + " 0")), refused);
  now += 100;
  EXPECT_EQ(reply(connect("watch " + links[2] + " 0")).at(0), "seat");
  EXPECT_EQ(closeReason(connect("watch " + wrong + " 0")), "no such room");
  EXPECT_EQ(closeReason(connect("watch " + links[2] + " 0")), refused);
  now += 60 * 1000;
  rooms.expire(now);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(closeReason(connect("watch " + wrong + " 0")), "no such room") << i;
}

TEST_F(RoomIdsTest, AHostsPingsAreCountedButItsStreamLinesAreNot) {
  const ConnectionId host = connect("host", ROOM_A);
  for (int i = 0; i < 200; ++i) rooms.received(host, "line @" + std::to_string(i) + " key a", now);
  EXPECT_FALSE(transport.closes.count(host));
  // The greeting was one of the second's fifty.
  for (int i = 0; i < 49; ++i) rooms.received(host, "ping p", now);
  EXPECT_FALSE(transport.closes.count(host));
  rooms.received(host, "ping p", now);
  EXPECT_EQ(closeReason(host), "too many messages");
}

}  // namespace
