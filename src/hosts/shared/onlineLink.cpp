/*
 * Reads a server address or a room link into its parts and writes links and request targets back
 * from them. A link is split at its first '#': the fragment gives the kind, capability and room
 * id, and what stands before it goes through the same parser as a plain server address. The
 * parsers check characters strictly, and the writers join the parts without escaping, so they rely
 * on parts that passed those checks.
 */
#include "hosts/shared/onlineLink.h"

#include <charconv>

namespace hosts {

namespace {

constexpr size_t MOST_LINK_CHARACTERS = 2048;
constexpr size_t MOST_HOST_CHARACTERS = 253;

bool letterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Checks characters and ends, not whether the name or address is well formed. An IPv6 address
// needs its brackets, and "[::]" is the shortest that passes the length test.
bool hostName(std::string_view text) {
  if (text.empty() || text.size() > MOST_HOST_CHARACTERS) return false;
  if (text.front() == '[') {
    if (text.size() < 4 || text.back() != ']') return false;
    for (const char c : text.substr(1, text.size() - 2)) {
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return false;
    }
    return true;
  }
  if (text.front() == '-' || text.front() == '.' || text.back() == '-') return false;
  for (const char c : text) {
    if (!letterOrDigit(c) && c != '-' && c != '.') return false;
  }
  return true;
}

// With '?', '#' and '%' refused, a path can have a query or fragment appended as it stands; ".."
// is refused even inside a name, as in "a..b".
bool pathCharacters(std::string_view text) {
  for (const char c : text) {
    if (!letterOrDigit(c) && c != '-' && c != '.' && c != '_' && c != '~' && c != '/') return false;
  }
  return text.find("..") == std::string_view::npos && text.find("//") == std::string_view::npos;
}

const char* const SERVER_FORM = "ws://HOST:PORT or http://HOST:PORT";
constexpr char ID_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view ROOM_KEY = "&room=";

}  // namespace

// Room ids are held to this same test, so they share the capability's length and letters.
bool isCapability(std::string_view text) {
  if (text.size() != CAPABILITY_LENGTH) return false;
  for (const char c : text) {
    if (!letterOrDigit(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// Takes six bits at a time from the top and fills the last letter with zero bits, without padding
// signs. A lone byte 0xFF would give 63 and then 3 << 4 = 48, the text "_w". Bits already written
// shift out of `held` harmlessly, as at most 12 are still needed.
std::string idText(const std::array<uint8_t, ID_BYTES>& bits) {
  std::string text;
  uint32_t held = 0;
  int count = 0;
  for (const uint8_t byte : bits) {
    held = (held << 8) | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += ID_LETTERS[(held >> count) & 63];
    }
  }
  if (count > 0) text += ID_LETTERS[(held << (6 - count)) & 63];
  return text;
}

// `server` is reset first and may be partly filled when a later check fails, so its fields count
// only after true.
bool parseOnlineServer(std::string_view text, OnlineServer& server, std::string& error) {
  server = OnlineServer{};
  if (text.size() > MOST_LINK_CHARACTERS) {
    error = "the server's address is too long";
    return false;
  }
  bool page = false;
  if (text.rfind("ws://", 0) == 0) {
    text.remove_prefix(5);
  } else if (text.rfind("http://", 0) == 0) {
    text.remove_prefix(7);
    page = true;
  } else if (text.rfind("wss://", 0) == 0 || text.rfind("https://", 0) == 0) {
    error =
        "this build speaks no TLS: give the server as ws:// or http://, on the local network or "
        "past the operator's TLS proxy";
    return false;
  } else {
    error = std::string("the server's address is not one of ") + SERVER_FORM;
    return false;
  }
  const size_t slash = text.find('/');
  const std::string_view authority = text.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : text.substr(slash);
  // The port follows the last colon outside an IPv6 address's brackets.
  const size_t colon = authority.rfind(':');
  // In "[::1]" the last colon comes before the bracket and is no port's; in "[::1]:8080" it comes
  // after. `front()` is reached only once a colon was found, so the authority is not empty there.
  const bool hasPort =
      colon != std::string_view::npos && (authority.front() != '[' || authority.find(']') < colon);
  const std::string_view host = hasPort ? authority.substr(0, colon) : authority;
  if (!hostName(host)) {
    error = std::string("the server's address has no host name: give it as ") + SERVER_FORM;
    return false;
  }
  if (hasPort) {
    const std::string_view digits = authority.substr(colon + 1);
    unsigned port = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The five-digit limit also stops long runs of leading zeros, which from_chars would accept;
    // "080" still passes as 80.
    if (digits.empty() || digits.size() > 5 || fault != std::errc{} ||
        end != digits.data() + digits.size() || port == 0 || port > 65535) {
      error = "the server's port is not a number from 1 to 65535";
      return false;
    }
    server.port = static_cast<uint16_t>(port);
  }
  if (!pathCharacters(path)) {
    error = "the server's path may hold only letters, digits, '-', '.', '_', '~' and '/'";
    return false;
  }
  server.host = std::string(host);
  // An http address names a page, so its last part is dropped: "/a/b.html" gives "/a/" and
  // "/a/session". A ws address names the session itself, so "/a/live" stays and the page folder
  // "/a/" is derived from it.
  if (page) {
    server.pagePath = std::string(path.substr(0, path.rfind('/') + 1));
    server.sessionPath = server.pagePath + "session";
  } else {
    server.sessionPath = path == "/" ? "/session" : std::string(path);
    server.pagePath = server.sessionPath.substr(0, server.sessionPath.rfind('/') + 1);
  }
  return true;
}

// The fragment is checked before the server, so a text that is no room link gets that error
// whatever its address. Capability and room id are stored only once everything has passed.
bool parseOnlineLink(std::string_view text, OnlineLink& link, std::string& error) {
  link = OnlineLink{};
  const size_t hash = text.find('#');
  const std::string_view fragment = hash == std::string_view::npos ? "" : text.substr(hash + 1);
  if (fragment.rfind("play=", 0) == 0) {
    link.kind = LinkKind::Play;
  } else if (fragment.rfind("watch=", 0) == 0) {
    link.kind = LinkKind::Watch;
  } else {
    error = "the link is not a room's: it ends in #play=ID or #watch=ID";
    return false;
  }
  std::string_view capability = fragment.substr(fragment.find('=') + 1);
  std::string_view roomId;
  // The room id follows the capability; a link from before room ids has none.
  const size_t key = capability.find('&');
  if (key != std::string_view::npos) {
    roomId = capability.substr(key);
    capability = capability.substr(0, key);
    // The key must match exactly and the rest must be one id, so a further "&" part makes the link
    // fail.
    if (roomId.rfind(ROOM_KEY, 0) != 0 || !isCapability(roomId.substr(ROOM_KEY.size()))) {
      error = "the link's room id is not written as a room's link writes it";
      return false;
    }
    roomId.remove_prefix(ROOM_KEY.size());
  }
  if (!isCapability(capability)) {
    error = "the link's room is not written as a room's link writes it";
    return false;
  }
  if (!parseOnlineServer(text.substr(0, hash), link.server, error)) return false;
  link.capability = std::string(capability);
  link.roomId = std::string(roomId);
  return true;
}

// The port is written even when the address gave none, and an IPv6 host still has its brackets,
// which keep its colons apart from the port's.
std::string hostAndPort(const OnlineServer& server) {
  return server.host + ":" + std::to_string(server.port);
}

std::string originOf(const OnlineServer& server) {
  return "http://" + hostAndPort(server);
}

std::string linkText(const OnlineServer& server, LinkKind kind, const std::string& capability,
                     const std::string& roomId) {
  return originOf(server) + server.pagePath + (kind == LinkKind::Play ? "#play=" : "#watch=") +
         capability + (roomId.empty() ? "" : std::string(ROOM_KEY) + roomId);
}

std::string sessionTarget(const OnlineServer& server, const std::string& roomId) {
  return roomId.empty() ? server.sessionPath : server.sessionPath + "?room=" + roomId;
}

}  // namespace hosts
