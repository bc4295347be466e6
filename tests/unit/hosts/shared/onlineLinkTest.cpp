#include <gtest/gtest.h>

#include <string>

#include "hosts/shared/onlineLink.h"

namespace {

using hosts::LinkKind;
using hosts::OnlineLink;
using hosts::OnlineServer;

const std::string ID = "AbCdEfGhIjKlMnOpQr-_09";

TEST(OnlineLink, ServersAndTheirEndpoints) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* page;
    const char* session;
  };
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
  EXPECT_FALSE(hosts::parseOnlineServer("wss://host", server, error));
  EXPECT_NE(error.find("TLS"), std::string::npos) << error;
  EXPECT_FALSE(hosts::parseOnlineServer("http://" + std::string(3000, 'a'), server, error));
}

TEST(OnlineLink, LinksWrittenAreLinksRead) {
  OnlineServer server;
  std::string error;
  ASSERT_TRUE(hosts::parseOnlineServer("ws://127.0.0.1:8080", server, error)) << error;
  for (const LinkKind kind : {LinkKind::Play, LinkKind::Watch}) {
    const std::string text = hosts::linkText(server, kind, ID);
    EXPECT_EQ(text, std::string("http://127.0.0.1:8080/#") +
                        (kind == LinkKind::Play ? "play=" : "watch=") + ID);
    OnlineLink link;
    ASSERT_TRUE(hosts::parseOnlineLink(text, link, error)) << error;
    EXPECT_EQ(link.kind, kind);
    EXPECT_EQ(link.capability, ID);
    EXPECT_EQ(link.server.sessionPath, "/session");
    EXPECT_EQ(hosts::originOf(link.server), "http://127.0.0.1:8080");
  }
}

TEST(OnlineLink, LinksRefused) {
  const std::string refused[] = {
      "http://host:8080/",                       // no room
      "http://host:8080/#play=" + ID + "x",      // too long
      "http://host:8080/#play=" + ID.substr(1),  // too short
      "http://host:8080/#play=AbCdEfGhIjKlMnOpQr+/09",
      "http://host:8080/#seat=" + ID,
      "http://host:8080/#play=" + ID + "#watch=" + ID,
      "https://host:8080/#play=" + ID,
      "host:8080/#play=" + ID,
  };
  for (const std::string& text : refused) {
    OnlineLink link;
    std::string error;
    EXPECT_FALSE(hosts::parseOnlineLink(text, link, error)) << text;
    EXPECT_EQ(error.find(ID), std::string::npos) << "the id is repeated: " << error;
  }
  EXPECT_TRUE(hosts::isCapability(ID));
  EXPECT_FALSE(hosts::isCapability(ID.substr(2) + "=="));
}

}  // namespace
