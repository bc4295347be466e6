/*
 * Checks how server addresses and room links are read, written and refused. An address is parsed
 * into an OnlineServer, from which linkText builds a link; parsing that link must give back the
 * same kind, capability and room id, and a server that yields the same origin and session target.
 * Tables of malformed addresses and links pin down what is turned away, and that the error text
 * does not give the input away. The ids themselves are checked as unpadded base64url.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "hosts/shared/onlineLink.h"

namespace {

using hosts::LinkKind;
using hosts::OnlineLink;
using hosts::OnlineServer;

// Both ids have the 22 characters that 16 bytes take in base64url, and include its two special
// characters, - and _. The last character holds only 2 bits of the id; here its 4 spare bits are
// not zero, and such an id is still accepted.
const std::string ID = "AbCdEfGhIjKlMnOpQr-_09";
const std::string ROOM = "zYxWvUtSrQpOnMlKjI_-87";

TEST(OnlineLink, ServersAndTheirEndpoints) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* page;
    const char* session;
  };
  // Without a port, 80 is taken. The page path is the directory: a last part such as index.html or
  // session is dropped, and session is then added to the directory, so a page address and a
  // session address lead to the same endpoint. An IPv6 host keeps its brackets.
  const Case cases[] = {
      {"ws://127.0.0.1:8080", "127.0.0.1", 8080, "/", "/session"},
      {"ws://127.0.0.1:8080/", "127.0.0.1", 8080, "/", "/session"},
      {"http://example.org", "example.org", 80, "/", "/session"},
      {"http://game.example.org:9000/index.html", "game.example.org", 9000, "/", "/session"},
      {"http://host:1/korvelan/", "host", 1, "/korvelan/", "/korvelan/session"},
      {"ws://host:65535/korvelan/session", "host", 65535, "/korvelan/", "/korvelan/session"},
      {"ws://[::1]:8080", "[::1]", 8080, "/", "/session"},
  };
  for (const Case& c : cases) {
    OnlineServer server;
    std::string error;
    ASSERT_TRUE(hosts::parseOnlineServer(c.text, server, error)) << c.text << ": " << error;
    EXPECT_EQ(server.host, c.host) << c.text;
    EXPECT_EQ(server.port, c.port) << c.text;
    EXPECT_EQ(server.pagePath, c.page) << c.text;
    EXPECT_EQ(server.sessionPath, c.session) << c.text;
  }
}

TEST(OnlineLink, ServersRefusedWithoutRepeatingThem) {
  // Ports 0 and 65536 lie just outside the accepted range of 1 to 65535. The %2e%2e is a
  // percent-encoded "..", refused like the plain one, and the last entry holds a terminal escape
  // sequence that must not reach the message.
  const char* const refused[] = {"",
                                 "127.0.0.1:8080",
                                 "ftp://host",
                                 "ws://",
                                 "ws://:8080",
                                 "ws://host:0",
                                 "ws://host:65536",
                                 "ws://host:80x",
                                 "ws://host:",
                                 "ws://ho st",
                                 "ws://host/../etc",
                                 "ws://host/a?b=c",
                                 "ws://user@host",
                                 "ws://-host",
                                 "ws://[::1",
                                 "http://host/%2e%2e",
                                 "ws://host//x",
                                 "ws://host\x1b[2J"};
  for (const char* text : refused) {
    OnlineServer server;
    std::string error;
    EXPECT_FALSE(hosts::parseOnlineServer(text, server, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    // Short ones may be part of the address form the message shows.
    if (std::string(text).size() > 8) {
      EXPECT_EQ(error.find(text), std::string::npos) << error;
    }
  }
  OnlineServer server;
  std::string error;
  // A wss address gets a message that names TLS, so the user learns why this scheme fails.
  EXPECT_FALSE(hosts::parseOnlineServer("wss://host", server, error));
  EXPECT_NE(error.find("TLS"), std::string::npos) << error;
  EXPECT_FALSE(hosts::parseOnlineServer("http://" + std::string(3000, 'a'), server, error));
}

TEST(OnlineLink, LinksWrittenAreLinksRead) {
  OnlineServer server;
  std::string error;
  ASSERT_TRUE(hosts::parseOnlineServer("ws://127.0.0.1:8080", server, error)) << error;
  // A link from before room ids has none, and is read all the same.
  for (const std::string& roomId : {ROOM, std::string()}) {
    for (const LinkKind kind : {LinkKind::Play, LinkKind::Watch}) {
      const std::string text = hosts::linkText(server, kind, ID, roomId);
      // A ws server is written as http so that a browser can open the link. The ids stand after
      // the #, a part that browsers do not send in the page request.
      EXPECT_EQ(text, std::string("http://127.0.0.1:8080/#") +
                          (kind == LinkKind::Play ? "play=" : "watch=") + ID +
                          (roomId.empty() ? "" : "&room=" + roomId));
      OnlineLink link;
      ASSERT_TRUE(hosts::parseOnlineLink(text, link, error)) << error;
      EXPECT_EQ(link.kind, kind);
      EXPECT_EQ(link.capability, ID);
      EXPECT_EQ(link.roomId, roomId);
      EXPECT_EQ(link.server.sessionPath, "/session");
      EXPECT_EQ(hosts::originOf(link.server), "http://127.0.0.1:8080");
      // Only the room id goes into the request target; the capability is not part of it.
      EXPECT_EQ(hosts::sessionTarget(link.server, link.roomId),
                roomId.empty() ? "/session" : "/session?room=" + roomId);
    }
  }
  ASSERT_TRUE(hosts::parseOnlineServer("http://host/korvelan/", server, error)) << error;
  EXPECT_EQ(hosts::sessionTarget(server, ROOM), "/korvelan/session?room=" + ROOM);
}

TEST(OnlineLink, IdsWrittenInBase64url) {
  std::array<uint8_t, hosts::ID_BYTES> bits{};
  EXPECT_EQ(hosts::idText(bits), "AAAAAAAAAAAAAAAAAAAAAA");
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(hosts::idText(bits), "AAECAwQFBgcICQoLDA0ODw");
  // Three bytes of 0xFB split into the 6-bit values 62, 63, 47 and 59, written -_v7. The sixteenth
  // byte is left over and gives 62 and 48, written -w, with no = padding after it.
  bits.fill(0xFB);
  EXPECT_EQ(hosts::idText(bits), "-_v7-_v7-_v7-_v7-_v7-w");
  EXPECT_TRUE(hosts::isCapability(hosts::idText(bits)));
}

TEST(OnlineLink, LinksRefused) {
  // Most entries differ from a valid link in one point. The ids with + and / have the right length
  // but use the standard base64 alphabet, and a room id is refused before the capability or in the
  // query.
  const std::string refused[] = {
      "http://host:8080/",                       // no room
      "http://host:8080/#play=" + ID + "x",      // too long
      "http://host:8080/#play=" + ID.substr(1),  // too short
      "http://host:8080/#play=AbCdEfGhIjKlMnOpQr+/09",
      "http://host:8080/#seat=" + ID,
      "http://host:8080/#play=" + ID + "#watch=" + ID,
      "https://host:8080/#play=" + ID,
      "host:8080/#play=" + ID,
      // The room id: after the capability, as a room's link writes it.
      "http://host:8080/#play=" + ID + "&room=",
      "http://host:8080/#play=" + ID + "&room=" + ROOM.substr(1),
      "http://host:8080/#play=" + ID + "&room=" + ROOM + "x",
      "http://host:8080/#play=" + ID + "&room=" + ROOM + "&room=" + ROOM,
      "http://host:8080/#watch=" + ID + "&room=AbCdEfGhIjKlMnOpQr+/09",
      "http://host:8080/#play=" + ID + "&rooms=" + ROOM,
      "http://host:8080/#play=" + ID + "&",
      "http://host:8080/#play=&room=" + ROOM,
      "http://host:8080/#room=" + ROOM + "&play=" + ID,
      "http://host:8080/?room=" + ROOM + "#play=" + ID,
  };
  for (const std::string& text : refused) {
    OnlineLink link;
    std::string error;
    EXPECT_FALSE(hosts::parseOnlineLink(text, link, error)) << text;
    EXPECT_EQ(error.find(ID), std::string::npos) << "the id is repeated: " << error;
    EXPECT_EQ(error.find(ROOM), std::string::npos) << "the room is repeated: " << error;
  }
  EXPECT_TRUE(hosts::isCapability(ID));
  // Dropping two characters and adding two = keeps the length at 22, so the padding alone is what
  // gets this refused.
  EXPECT_FALSE(hosts::isCapability(ID.substr(2) + "=="));
}

}  // namespace
