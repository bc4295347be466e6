/*
 * Feeds argument lists to server::parseOptions and single origins to server::normalOrigin,
 * checking the values read as well as the refusals. parseOptions fills the Options it is given and
 * reports through its result and an error text; an option left out keeps its default. Origins are
 * stored in a normal form, so equal ones compare as equal strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/options.h"

TEST(ServerOptions, ReadWhatTheyAreGiven) {
  server::Options options;
  std::string error;
  // --origin and --proxy may be repeated and gather in the order given. The first origin loses its
  // capitals and its closing slash.
  ASSERT_TRUE(server::parseOptions(
      {"--listen", "0.0.0.0:9000", "--page", "/srv/page", "--max-rooms", "1000", "--origin",
       "HTTPS://Example.org/", "--origin", "http://192.168.1.5:8080", "--max-per-address", "8",
       "--proxy", "127.0.0.1", "--proxy", "::1", "--peer-timeout", "5"},
      options, error))
      << error;
  EXPECT_EQ(options.address, "0.0.0.0");
  EXPECT_EQ(options.port, 9000);
  EXPECT_EQ(options.page, "/srv/page");
  EXPECT_EQ(options.maxRooms, 1000u);
  EXPECT_EQ(options.origins,
            (std::vector<std::string>{"https://example.org", "http://192.168.1.5:8080"}));
  EXPECT_EQ(options.maxPerAddress, 8u);
  EXPECT_EQ(options.proxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(options.peerTimeoutSeconds, 5);
  server::Options defaults;
  // The brackets keep an IPv6 address's colons apart from the port's and are not part of the
  // stored address. Port 0 is accepted.
  ASSERT_TRUE(server::parseOptions({"--listen", "[::1]:0"}, defaults, error)) << error;
  EXPECT_EQ(defaults.address, "::1");
  EXPECT_EQ(defaults.port, 0);
  EXPECT_EQ(defaults.maxRooms, 256u);
  EXPECT_EQ(defaults.maxPerAddress, 64u);
  EXPECT_TRUE(defaults.proxies.empty());
  EXPECT_EQ(defaults.peerTimeoutSeconds, 60);
}

TEST(ServerOptions, RefuseBadOnesWithOneLine) {
  // Several lie just past a bound: port 65536, and timeouts of 4 and 3601 seconds, where 5 is
  // accepted above. --listen may not be repeated.
  const std::vector<std::vector<std::string>> bad = {
      {"--listen"},
      {"--listen", "localhost:80"},
      {"--listen", "127.0.0.1"},
      {"--listen", "127.0.0.1:65536"},
      {"--listen", "127.0.0.1:8080", "--listen", "127.0.0.1:8081"},
      {"--max-rooms", "0"},
      {"--max-rooms", "12x"},
      {"--origin", "example.org"},
      {"--origin", "ftp://example.org"},
      {"--origin", "https://example.org/path"},
      {"--page", ""},
      {"--max-per-address", "0"},
      {"--peer-timeout", "4"},
      {"--peer-timeout", "3601"},
      {"--proxy", "proxy.example.org"},
      {"--proxy", "10.0.0.0/8"},
      {"--verbose"},
      {"game.script"},
  };
  for (const auto& arguments : bad) {
    server::Options options;
    std::string error;
    EXPECT_FALSE(server::parseOptions(arguments, options, error)) << arguments[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(ServerOptions, OriginsAreComparedAsBrowsersSendThem) {
  std::string origin;
  ASSERT_TRUE(server::normalOrigin("https://Play.Example.org:443", origin));
  // A scheme's default port is dropped, 443 for https and 80 for http; another port, such as 8080,
  // stays.
  EXPECT_EQ(origin, "https://play.example.org");
  ASSERT_TRUE(server::normalOrigin("http://127.0.0.1:80", origin));
  EXPECT_EQ(origin, "http://127.0.0.1");
  ASSERT_TRUE(server::normalOrigin("http://127.0.0.1:8080", origin));
  EXPECT_EQ(origin, "http://127.0.0.1:8080");
  EXPECT_FALSE(server::normalOrigin("null", origin));
  EXPECT_FALSE(server::normalOrigin("", origin));
}
