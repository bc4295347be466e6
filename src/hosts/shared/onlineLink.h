// The addresses of an online session as a player types them: the server a
// host opens a room on, and the player and watch links a room gives out,
// read strictly and written back out; and the room's ids, as they are written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hosts {

struct OnlineServer {
  std::string host;  // a name or an IPv4 address, or an IPv6 one in brackets
  uint16_t port = 80;
  std::string pagePath;     // the page's folder, ending in '/'
  std::string sessionPath;  // the WebSocket endpoint
};

enum class LinkKind { Play, Watch };

struct OnlineLink {
  OnlineServer server;
  LinkKind kind = LinkKind::Play;
  std::string capability;
  std::string roomId;  // empty in a link from before rooms were named
};

// Letters of base64url, as many as a room's capabilities, tokens and room id
// have: 128 bits at 6 a letter.
constexpr size_t CAPABILITY_LENGTH = 22;
constexpr size_t ID_BYTES = 16;
bool isCapability(std::string_view text);
// Random bits written as a capability or a room id.
std::string idText(const std::array<uint8_t, ID_BYTES>& bits);

// ws://HOST[:PORT][/PATH] (PATH the endpoint, /session by default) or
// http://HOST[:PORT][/PAGE] (the page, whose folder holds the endpoint);
// false with one line in `error`, which never repeats what was given.
bool parseOnlineServer(std::string_view text, OnlineServer& server, std::string& error);
// The same with #play=CAPABILITY or #watch=CAPABILITY after it, and then
// &room=ID, the room's id, unless the link is older than room ids.
bool parseOnlineLink(std::string_view text, OnlineLink& link, std::string& error);

// The page's address for the room's capability: the link a player opens in
// a browser or gives to `korvelan --join`.
std::string linkText(const OnlineServer& server, LinkKind kind, const std::string& capability,
                     const std::string& roomId);
// The request a connection of the room opens its session with: the endpoint,
// naming the room so that a load balancer sends it where the room is kept.
std::string sessionTarget(const OnlineServer& server, const std::string& roomId);
// What a page of this server sends as its origin, and the Host it names.
std::string originOf(const OnlineServer& server);
std::string hostAndPort(const OnlineServer& server);

}  // namespace hosts
