/*
 * Drives server::Rooms without a network: messages go in as if from numbered connections, and a
 * fake transport records what the rooms send and whom they close. say opens a connection on its
 * first use and hands over its message at the time in now, which moves only when a test moves it.
 * start makes new rooms and has connection 1 open one, whose links and token the tests then
 * present from other connections. The tests go from seating, relaying and reconnecting through
 * limits, expiry and the log to a seeded run of random messages.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/shared/streamReach.h"
#include "server/rooms.h"

namespace {

using server::CloseCode;
using server::ConnectionId;

struct FakeTransport : server::Transport {
  std::map<ConnectionId, std::vector<std::string>> sent;
  std::map<ConnectionId, std::vector<server::Message>> held;  // as they were handed over
  std::map<ConnectionId, std::pair<CloseCode, std::string>> closes;
  void send(ConnectionId connection, server::Message message) override {
    // The text is copied out before the message is moved into held, where one test looks at its
    // shared buffer and its count of holders.
    sent[connection].emplace_back(message.view());
    held[connection].push_back(std::move(message));
  }
  // Only records the close. The rooms are not called back, so a test that wants a connection gone
  // calls rooms->closed itself.
  void close(ConnectionId connection, CloseCode code, std::string reason) override {
    closes[connection] = {code, std::move(reason)};
  }
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// A server's rooms with a clock the test moves, and a room opened by
// connection 1, its host.
struct RoomsTest : testing::Test {
  // Tests that need other limits set them before start(), where the rooms are made from them.
  server::Limits limits;
  FakeTransport transport;
  std::ostringstream log;
  // A pointer, so that a test can start afresh or drop the rooms midway. It is declared after the
  // transport and the log, so the rooms are destroyed before the two objects they were given.
  std::unique_ptr<server::Rooms> rooms;
  // In milliseconds.
  int64_t now = 1000;
  // Those of the room opened last; each openRoom overwrites them.
  std::string playerLink, watchLink, hostToken;

  // A test that starts again empties transport first. Otherwise say would take connection 1 for
  // one already open and never announce it to the new rooms, and openRoom would read the old
  // reply.
  void start() {
    rooms = std::make_unique<server::Rooms>(limits, transport, log);
    openRoom(1);
  }
  void openRoom(ConnectionId host) {
    say(host, "host");
    // The first message to a host is "room", the player link, the watch link and the host token.
    const auto reply = words(transport.sent[host].at(0));
    ASSERT_EQ(reply.size(), 4u);
    ASSERT_EQ(reply[0], "room");
    playerLink = reply[1];
    watchLink = reply[2];
    hostToken = reply[3];
  }
  void say(ConnectionId id, const std::string& message) {
    if (!transport.sent.count(id) && !transport.closes.count(id)) {
      rooms->opened(id, now);
      // The empty entry marks the connection as opened even if the rooms answer nothing, so the
      // next say does not open it twice.
      transport.sent[id];
    }
    rooms->received(id, message, now);
  }
  // Makes an entry for a number not used yet, after which say would no longer open that
  // connection; call it only once the connection has spoken.
  const std::vector<std::string>& to(ConnectionId id) { return transport.sent[id]; }
  // Uses count because looking up with [] would create an entry and make the connection look
  // closed.
  bool isClosed(ConnectionId id) const { return transport.closes.count(id) > 0; }
  // The stream lines a connection was sent, without their "line ".
  std::vector<std::string> linesTo(ConnectionId id) {
    std::vector<std::string> lines;
    for (const std::string& message : to(id))
      if (message.starts_with("line ")) lines.push_back(message.substr(5));
    return lines;
  }
};

// A whole valid stream: three settings without a time, then lines whose times never go back, then
// the end. The two lines at @2400 show that equal times are allowed.
const std::vector<std::string> RECORDING = {"time-of-day @100",
                                            "retrace on",
                                            "mouse on",
                                            "@2000 key e",
                                            "@2100 numlock off",
                                            "@2200 mouse 10 20 1",
                                            "@2300 key KP8 Enter",
                                            "@2400 check {\"timeMs\":1.0}",
                                            "@2400 end"};

TEST_F(RoomsTest, HostHoldsWhiteFirstOnThePlayerLinkHoldsBlackTheRestWatch) {
  start();
  EXPECT_EQ(to(1).at(1), "at 0");
  EXPECT_EQ(playerLink.size(), 22u);
  EXPECT_NE(playerLink, watchLink);
  say(2, "join " + playerLink + " 0");
  ASSERT_GE(to(2).size(), 2u);
  // The player's seat reply has a third word, the token that wins the seat back after a lost
  // connection. A watcher is told only "seat watcher".
  const auto seat = words(to(2)[0]);
  ASSERT_EQ(seat.size(), 3u);
  EXPECT_EQ(seat[0] + " " + seat[1], "seat black");
  EXPECT_EQ(to(2)[1], "at 0");
  EXPECT_EQ(to(1).back(), "guest in");
  say(3, "join " + playerLink + " 0");
  say(4, "watch " + watchLink + " 0");
  EXPECT_EQ(to(3).at(0), "seat watcher");
  EXPECT_EQ(to(4).at(0), "seat watcher");
  // A watch link seats no one, and a watcher's input is refused.
  say(4, "key Enter");
  EXPECT_EQ(transport.closes[4].first, CloseCode::Policy);
  // Links of one kind do not open the other, nor do made-up ones.
  say(5, "watch " + playerLink + " 0");
  say(6, "join " + std::string(22, 'A') + " 0");
  say(7, "host " + playerLink);
  for (ConnectionId id : {5, 6, 7}) EXPECT_EQ(transport.closes[id].second, "no such room") << id;
  EXPECT_FALSE(isClosed(1));
  EXPECT_FALSE(isClosed(2));
}

TEST_F(RoomsTest, EveryoneGetsTheStreamAndALateJoinerGetsItFromTheStart) {
  start();
  say(2, "join " + playerLink + " 0");
  for (size_t i = 0; i < 5; ++i) say(1, "line " + RECORDING[i]);
  // Joins after five lines, so it is sent those five from the stored stream and the other four as
  // they arrive, and must end up with all nine once and in order.
  say(3, "watch " + watchLink + " 0");
  for (size_t i = 5; i < RECORDING.size(); ++i) say(1, "line " + RECORDING[i]);
  EXPECT_EQ(linesTo(2), RECORDING);
  EXPECT_EQ(linesTo(3), RECORDING);
  EXPECT_TRUE(linesTo(1).empty());
  EXPECT_NE(log.str().find("stream ended after 9 lines"), std::string::npos);
  // After the end a watcher still replays the whole of it.
  say(4, "watch " + watchLink + " 0");
  EXPECT_EQ(linesTo(4), RECORDING);
}

TEST_F(RoomsTest, AStreamLineIsOneTextSharedByTheStreamAndEveryoneItGoesTo) {
  start();
  say(2, "join " + playerLink + " 0");
  for (ConnectionId watcher : {3, 4, 5}) say(watcher, "watch " + watchLink + " 0");
  say(1, "line " + RECORDING[0]);
  // Refers into the vector held for connection 2, so it stays valid only while nothing more is
  // sent to that connection; sends to the others do not move it.
  const server::Message& first = transport.held[2].back();
  EXPECT_EQ(first.view(), "line " + RECORDING[0]);
  for (ConnectionId id : {3, 4, 5}) EXPECT_EQ(transport.held[id].back().data(), first.data()) << id;
  // The room's stream, the guest and the three watchers.
  EXPECT_EQ(first.holders(), 5u);
  // The late watcher gets the line from the stored stream, and it too must be the same buffer
  // rather than a copy.
  say(6, "watch " + watchLink + " 0");
  EXPECT_EQ(transport.held[6].back().data(), first.data());
  EXPECT_EQ(first.holders(), 6u);
  // The rooms gone, the text is the transport's alone.
  rooms.reset();
  // The stream's hold is gone; the guest and the four watchers remain.
  EXPECT_EQ(first.holders(), 5u);
  EXPECT_EQ(first.view(), "line " + RECORDING[0]);
}

TEST_F(RoomsTest, AReconnectResumesAfterTheLastLineItHolds) {
  start();
  say(2, "join " + playerLink + " 0");
  const std::string seatToken = words(to(2)[0])[2];
  for (size_t i = 0; i < 4; ++i) say(1, "line " + RECORDING[i]);
  rooms->closed(2, now);
  EXPECT_EQ(to(1).back(), "guest away");
  say(1, "line " + RECORDING[4]);
  say(1, "line " + RECORDING[5]);
  // Someone else on the player link, even with a made-up token, watches.
  say(3, "join " + playerLink + " 0 " + std::string(22, 'x'));
  EXPECT_EQ(to(3).at(0), "seat watcher");
  say(4, "join " + playerLink + " 4 " + seatToken);
  EXPECT_EQ(to(4).at(0), "seat black " + seatToken);
  EXPECT_EQ(to(4).at(1), "at 4");
  EXPECT_EQ(linesTo(4), std::vector<std::string>(RECORDING.begin() + 4, RECORDING.begin() + 6));
  // A second reconnect while the first is still open takes the seat over.
  say(5, "join " + playerLink + " 6 " + seatToken);
  EXPECT_EQ(transport.closes[4].first, CloseCode::Normal);
  EXPECT_EQ(to(5).at(0), "seat black " + seatToken);
  say(5, "key Enter");
  EXPECT_EQ(to(1).back(), "input key Enter");
  // A line the stream does not have yet is refused.
  say(6, "join " + playerLink + " 7 " + seatToken);
  EXPECT_EQ(transport.closes[6].second, "no such line in the stream");

  // The host's connection drops: the others wait, and the host comes back
  // told how many lines the server holds.
  rooms->closed(1, now);
  EXPECT_EQ(to(5).back(), "host away");
  EXPECT_EQ(to(3).back(), "host away");
  say(7, "host " + hostToken);
  EXPECT_EQ(to(7).at(1), "at 6");
  EXPECT_EQ(to(7).at(2), "guest in");
  EXPECT_EQ(to(5).back(), "host back");
  say(7, "line " + RECORDING[6]);
  EXPECT_EQ(linesTo(5).back(), RECORDING[6]);
}

TEST_F(RoomsTest, TheHostSendsOnlyTheLinesOfARecordingInTimeOrder) {
  // Each one follows the good lines "retrace off" and "@100 key a". So "@50 key a" goes back in
  // time, and the message with a newline tries to pass two lines as one.
  const char* refused[] = {
      "@100 shot x.png",
      "@100 text x.txt",
      "@100 vram x.bin",
      "@100 state",
      "@100 type abc",
      "# a comment",
      "",
      "@50 key a",
      "@100 key Entre",
      "@100 mouse 1",
      "@100 numlock maybe",
      "retrace on",
      "@100 check",
      "@100 end now",
      "hello",
      "@x key a",
      "@100 key a\n@90 key b",
      "@100 key \x1b[2J",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    transport = {};
    start();
    say(2, "join " + playerLink + " 0");
    say(1, "line retrace off");
    say(1, "line @100 key a");
    say(1, std::string("line ") + line);
    EXPECT_EQ(transport.closes[1].first, CloseCode::Policy);
    EXPECT_FALSE(isClosed(2));
    // The room goes on: the host returns and its next good line is relayed.
    say(3, "host " + hostToken);
    // The refused line was not stored: the stream still holds just the two good ones.
    EXPECT_EQ(to(3).at(1), "at 2");
    say(3, "line @100 key b");
    EXPECT_EQ(linesTo(2).back(), "@100 key b");
  }
  // A host sends lines and pings only.
  transport = {};
  start();
  say(1, "key Enter");
  EXPECT_EQ(transport.closes[1].second, "a host sends stream lines");
}

// A host's word of how far its machine has gone goes to everyone following,
// held to a few a line, each later than the one before and within a moment
// of the last line, and is kept in no stream.
TEST_F(RoomsTest, AHostsReachGoesToItsFollowersWithinAMomentOfItsLastLine) {
  // The furthest reach allowed after a line at 100000; the case that adds one more is refused.
  const std::string last = "@" + std::to_string(100000 + hosts::REACH_AFTER_INPUT);
  // As many reaches as one line allows, each later than the one before; the case that uses them
  // sends one more.
  std::vector<std::string> many;
  for (int i = 1; i <= hosts::REACHES_PER_LINE; ++i)
    many.push_back("reach @" + std::to_string(100000 + i));
  struct Case {
    std::vector<std::string> before;
    std::string reach;
    bool allowed;
  };
  // A reach may equal the time of the last line but not precede it, while it must be later than
  // the reach before: after @100500, the same time again is refused and @100501 passes.
  const Case cases[] = {
      {{}, "reach @100000", true},
      {{}, "reach " + last, true},
      {{}, "reach @" + std::to_string(100001 + hosts::REACH_AFTER_INPUT), false},
      {{}, "reach @99999", false},
      {{}, "reach 100500", false},
      {{}, "reach @100500 now", false},
      {{}, "reach", false},
      {{"reach @100500"}, "reach @100501", true},
      {{"reach @100500"}, "reach @100500", false},
      {{"reach @100500"}, "reach @100400", false},
      {many, "reach @200000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reach + " after " + std::to_string(c.before.size()));
    transport = {};
    start();
    say(2, "join " + playerLink + " 0");
    say(3, "watch " + watchLink + " 0");
    // The untimed settings come first, as in a recording; the timed line after them is what the
    // reaches are measured from.
    for (size_t i = 0; i < 3; ++i) say(1, "line " + RECORDING[i]);
    say(1, "line @100000 key a");
    for (const std::string& before : c.before) say(1, before);
    say(1, c.reach);
    if (c.allowed) {
      EXPECT_FALSE(isClosed(1));
      EXPECT_EQ(to(2).back(), c.reach);
      EXPECT_EQ(to(3).back(), c.reach);
    } else {
      EXPECT_EQ(transport.closes[1].first, CloseCode::Policy);
      EXPECT_FALSE(isClosed(2));
    }
  }
  // A line lets the host tell as many again, past the rate of other
  // messages; a late joiner is sent the lines alone; after the end, none.
  transport = {};
  start();
  for (size_t i = 0; i < 3; ++i) say(1, "line " + RECORDING[i]);
  for (int line = 0; line < 20; ++line) {
    const int64_t at = 100000 + line * 1000;
    say(1, "line @" + std::to_string(at) + " key a");
    for (int i = 1; i <= hosts::REACHES_PER_LINE; ++i) say(1, "reach @" + std::to_string(at + i));
  }
  EXPECT_FALSE(isClosed(1));
  say(4, "watch " + watchLink + " 0");
  // Three settings and twenty timed lines; had the reaches been stored, they would show up in the
  // loop below.
  EXPECT_EQ(linesTo(4).size(), 23u);
  for (const std::string& message : to(4)) EXPECT_FALSE(message.starts_with("reach")) << message;
  say(1, "line @200000 end");
  say(1, "reach @200001");
  EXPECT_EQ(transport.closes[1].first, CloseCode::Policy);
}

TEST_F(RoomsTest, AGuestSendsOnlyInputRequestsWithoutTimes) {
  struct Case {
    const char* message;
    const char* forwarded;  // nullptr: refused
  };
  // The time is the host's to give, so a request that carries one is refused. The mouse cases show
  // that a third number of 8, a negative position and a missing or extra number are refused too.
  const Case cases[] = {
      {"key Enter", "input key Enter"},
      {"key KP8", "input key KP8"},
      {"key a", "input key a"},
      {"mouse 320 100 1", "input mouse 320 100 1"},
      {"mouse 0 0 0", "input mouse 0 0 0"},
      {"ping 17", nullptr},
      {"@100 key a", nullptr},
      {"line @100 key a", nullptr},
      {"key Entre", nullptr},
      {"key a b", nullptr},
      {"key", nullptr},
      {"mouse 1 2", nullptr},
      {"mouse 1 2 8", nullptr},
      {"mouse -1 2 0", nullptr},
      {"mouse 1 2 0 4", nullptr},
      {"type hello", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    transport = {};
    start();
    say(2, "join " + playerLink + " 0");
    // Counted beforehand, so that a request forwarded twice would fail as well as one not
    // forwarded.
    const size_t before = to(1).size();
    say(2, c.message);
    if (c.forwarded != nullptr) {
      EXPECT_FALSE(isClosed(2));
      ASSERT_EQ(to(1).size(), before + 1);
      EXPECT_EQ(to(1).back(), c.forwarded);
    } else if (std::string(c.message) == "ping 17") {
      // A ping has no forwarded text but is no breach either: the rooms answer the guest
      // themselves.
      EXPECT_EQ(to(2).back(), "pong 17");
    } else {
      EXPECT_EQ(transport.closes[2].first, CloseCode::Policy);
      EXPECT_FALSE(isClosed(1));
    }
  }
}

TEST_F(RoomsTest, ABreachClosesOnlyTheOffendingConnection) {
  limits.messagesPerSecond = 50;
  start();
  say(2, "join " + playerLink + " 0");
  say(3, "watch " + watchLink + " 0");
  // Fifty a second, and a second's worth at once (the greeting was one of
  // them): the fifty-first is too many.
  for (int i = 0; i < 49; ++i) say(2, "key a");
  EXPECT_FALSE(isClosed(2));
  // A second later the whole allowance is back, so fifty more pass and the one after them does
  // not.
  now += 1000;
  for (int i = 0; i < 50; ++i) say(2, "key a");
  EXPECT_FALSE(isClosed(2));
  say(2, "key a");
  EXPECT_EQ(transport.closes[2].second, "too many messages");
  // Too large: a guest's message over 512 bytes, a host's line over 2048.
  say(3, "ping " + std::string(508, 'p'));
  EXPECT_EQ(transport.closes[3].first, CloseCode::TooBig);
  say(1, "line retrace on");
  say(4, "watch " + watchLink + " 0");
  // The text around the blanks takes 16 bytes, so this message is exactly 2048 long. The next one
  // has one blank more and is 2049.
  say(1, "line @1 check {" + std::string(2048 - 16, ' ') + "}");
  EXPECT_FALSE(isClosed(1));
  say(1, "line @1 check {" + std::string(2048 - 15, ' ') + "}");
  EXPECT_EQ(transport.closes[1].first, CloseCode::TooBig);
  EXPECT_FALSE(isClosed(4));
  // The setting and the longest allowed line; the line that was too big did not enter the stream.
  EXPECT_EQ(linesTo(4).size(), 2u);
  EXPECT_EQ(rooms->roomCount(), 1u);
}

TEST_F(RoomsTest, AFullStreamEndsItsRoomCleanlyAndNoOther) {
  // Each message below has 13 bytes with its "line ", so six take 78 of the 80 and a seventh would
  // make 91.
  limits.streamBytes = 80;
  start();
  const std::string otherPlayerLink = playerLink;
  say(2, "join " + otherPlayerLink + " 0");
  // Replaces playerLink, so connection 11 joins the second room while connection 2 stays in the
  // first.
  openRoom(10);
  say(11, "join " + playerLink + " 0");
  for (int i = 0; i < 6; ++i) say(10, "line @" + std::to_string(i) + " key a");
  EXPECT_EQ(linesTo(11).size(), 6u);
  say(10, "line @9 key a");
  // Host and guest are both told why before they are closed, and the close counts as a normal one,
  // not as a breach by the host.
  for (ConnectionId id : {10, 11}) {
    EXPECT_EQ(to(id).back(), "over the stream is full");
    EXPECT_EQ(transport.closes[id].first, CloseCode::Normal);
  }
  EXPECT_EQ(rooms->roomCount(), 1u);
  // The first room still relays: its stream is counted apart from the full one.
  say(1, "line @0 key a");
  EXPECT_EQ(linesTo(2).size(), 1u);
  EXPECT_FALSE(isClosed(2));
}

TEST_F(RoomsTest, RoomsAndWatchersAreCounted) {
  limits.maxRooms = 2;
  limits.watchersPerRoom = 2;
  start();
  say(2, "watch " + watchLink + " 0");
  say(3, "watch " + watchLink + " 0");
  // The third watcher is one too many and is asked to try later, not refused for good.
  say(4, "watch " + watchLink + " 0");
  EXPECT_EQ(transport.closes[4].first, CloseCode::TryLater);
  // This is the second room and fills the server, so the host after it is turned away while the
  // room just opened stays.
  say(5, "host");
  say(6, "host");
  EXPECT_EQ(transport.closes[6].first, CloseCode::TryLater);
  EXPECT_FALSE(isClosed(5));
  EXPECT_EQ(rooms->roomCount(), 2u);
}

TEST_F(RoomsTest, ARoomExpiresAfterTenMinutesWithoutAConnection) {
  start();
  say(2, "watch " + watchLink + " 0");
  rooms->closed(1, now);
  // Twice the time limit passes, yet the room must stay: the ten minutes run from the moment the
  // last connection leaves, not from the host's leaving.
  now += 20 * 60 * 1000;
  rooms->expire(now);
  EXPECT_EQ(rooms->roomCount(), 1u) << "a watcher is still there";
  rooms->closed(2, now);
  // One millisecond short of the limit.
  now += 10 * 60 * 1000 - 1;
  rooms->expire(now);
  EXPECT_EQ(rooms->roomCount(), 1u);
  say(3, "host " + hostToken);
  rooms->closed(3, now);
  now += 10 * 60 * 1000 - 1;
  rooms->expire(now);
  EXPECT_EQ(rooms->roomCount(), 1u) << "the host's visit started the ten minutes again";
  now += 1;
  rooms->expire(now);
  EXPECT_EQ(rooms->roomCount(), 0u);
  // The host token goes with the room, so even the former host cannot bring it back.
  say(4, "host " + hostToken);
  EXPECT_EQ(transport.closes[4].second, "no such room");
  EXPECT_NE(log.str().find("expired"), std::string::npos);
}

TEST_F(RoomsTest, AConnectionThatNeverSaysWhoItIsIsClosed) {
  start();
  // Opened directly, because say would also send a message and so count as a greeting.
  rooms->opened(2, now);
  // Passes a later time without moving now. The greeting is due within ten seconds: at 9999 ms the
  // connection stays, at 10000 it is closed.
  rooms->expire(now + 9999);
  EXPECT_FALSE(isClosed(2));
  rooms->expire(now + 10000);
  EXPECT_EQ(transport.closes[2].second, "no greeting");
  EXPECT_FALSE(isClosed(1));
}

TEST_F(RoomsTest, TheLogNamesNoLinkAndNothingThatWasSent) {
  start();
  say(2, "join " + playerLink + " 0");
  const std::string seatToken = words(to(2)[0])[2];
  // Zebra and Quagga name no key, so the host's line and the guest's request are refused and both
  // connections closed. They are odd enough words to be found in the log if refused text were ever
  // written there.
  say(1, "line @1 key Zebra");
  say(3, "host " + hostToken);
  say(3, "line @5 key q");
  say(2, "key q");
  say(2, "key Quagga");
  say(4, "join " + playerLink + " 1 " + seatToken);
  say(4, "fault 0");
  EXPECT_EQ(to(3).back(), "fault 0");
  const std::string text = log.str();
  // Looks for whole links and tokens, and for the word key, which both accepted and refused
  // messages contained.
  for (const std::string& secret :
       {playerLink, watchLink, hostToken, seatToken, std::string("Zebra"), std::string("Quagga"),
        std::string("key")})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
  EXPECT_NE(text.find("room 1: opened"), std::string::npos) << text;
  EXPECT_NE(text.find("connection closed: line refused"), std::string::npos) << text;
  EXPECT_NE(text.find("guest met line 0 differently"), std::string::npos) << text;
}

}  // namespace

namespace {

// Messages made of the protocol's own forms and words, with links that work
// and links that do not, from connections that come and go: nothing breaks
// (the sanitizers watch), and the rooms stay within their limit.
TEST_F(RoomsTest, ArbitraryMessagesFromManyConnectionsBreakNothing) {
  limits.maxRooms = 3;
  limits.watchersPerRoom = 3;
  // All from one address, many of them wrong: the allowance of wrong links
  // would soon stop every greeting, and this looks further.
  limits.wrongLinksPerMinute = 1000000;
  start();
  // A fixed seed makes every run send the same messages, so a failure can be repeated.
  uint32_t seed = 12345;
  // A linear congruential generator on wrapping 32-bit arithmetic. The low 8 bits are shifted out
  // because they repeat after short periods. below must not be 0.
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  std::vector<std::string> links = {playerLink, watchLink, hostToken, std::string(22, 'A')};
  const std::vector<std::string> vocabulary = {
      "host", "join",  "watch", "line",  "key", "mouse",   "ping", "fault",   "0", "3",
      "@5",   "Enter", "end",   "check", "{}",  "retrace", "on",   "numlock", "x"};
  // Reads the list at each call, since links handed out during the run are added to it.
  auto link = [&] { return links[next(links.size())]; };
  auto number = [&] { return std::to_string(next(8)); };
  // Cases 0 to 9 build well-formed messages or nearly so; 10 and 11 fall to the default, which
  // strings together one to four words of the vocabulary. Timed lines carry the current clock, so
  // their times never go back from one to the next.
  auto message = [&]() -> std::string {
    switch (next(12)) {
      case 0:
        return "host";
      case 1:
        return "host " + link();
      case 2:
        return "join " + link() + " " + number();
      case 3:
        return "join " + link() + " " + number() + " " + link();
      case 4:
        return "watch " + link() + " " + number();
      case 5:
        return "line @" + std::to_string(now) + " key Enter";
      case 6:
        return "line @" + std::to_string(now) + " mouse 1 2 " + number();
      case 7:
        return next(2) ? "key Enter" : "mouse 5 5 1";
      case 8:
        return "fault " + number();
      case 9:
        return "line @" + std::to_string(now) + (next(2) ? " end" : " check {}");
      default: {
        std::string text = vocabulary[next(vocabulary.size())];
        for (uint32_t w = 0, count = next(4); w < count; ++w)
          text += " " + vocabulary[next(vocabulary.size())];
        return text;
      }
    }
  };
  std::vector<ConnectionId> slots = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ConnectionId fresh = 100;
  for (int i = 0; i < 20000; ++i) {
    // A reference, so that giving it a new number below replaces the connection in its slot.
    ConnectionId& id = slots[next(slots.size())];
    // A slot gets a new connection when the rooms have closed its old one, and otherwise about
    // once in thirty turns. closed may then name a connection that was never opened, as the slots
    // start out unused except for the first, and the rooms must bear that too.
    if (isClosed(id) || next(30) == 0) {
      rooms->closed(id, now);
      id = fresh++;
    }
    say(id, message());
    // Links and tokens handed out are worth trying again.
    for (const std::string& sent : to(id)) {
      const auto parts = words(sent);
      // The links follow the first word in a room reply and the second in a seat reply. "seat
      // watcher" has nothing after that, so it adds nothing. The size is checked before adding, so
      // the list may end slightly above 64.
      if ((parts[0] == "room" || parts[0] == "seat") && links.size() < 64)
        links.insert(links.end(), parts.begin() + (parts[0] == "room" ? 1 : 2), parts.end());
    }
    now += next(50);
    // Runs at about one step in a hundred, so expiry also meets rooms and connections in the
    // middle of their traffic.
    if (next(100) == 0) rooms->expire(now);
  }
  EXPECT_LE(rooms->roomCount(), 3u);
  // The mix reached the rooms' paths, not only their refusals.
  size_t relayed = 0;
  // Counts the stream lines sent to all connections, including those closed since; a run made up
  // of refusals alone would leave this at zero.
  for (const auto& [id, messages] : transport.sent)
    for (const std::string& message : messages) relayed += message.starts_with("line ");
  EXPECT_GT(relayed, 1000u);
}

}  // namespace
