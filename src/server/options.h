// The server's command line: where it listens, which page it serves, how
// many rooms it keeps and which pages may open a session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct Options {
  std::string address = "127.0.0.1";
  uint16_t port = 8080;  // 0: any free port, said on standard error
  std::string page;      // empty: the installed page
  size_t maxRooms = 256;
  std::vector<std::string> origins;  // as scheme://host[:port]; empty: the server's own
  size_t maxPerAddress = 64;         // connections held at once from one address
  int peerTimeoutSeconds = 60;       // silence, pings unanswered, before a peer is gone
  // Numeric addresses of proxies whose X-Forwarded-For names the client.
  std::vector<std::string> proxies;
  bool help = false;
  bool version = false;
};

// False with a one-line `error` for an unknown, repeated or bad option.
bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The option list --help prints.
std::string usageText();

// An origin as browsers send it: lower case, no path, no default port.
// False if `text` is not an http or https origin.
bool normalOrigin(const std::string& text, std::string& origin);

}  // namespace server
