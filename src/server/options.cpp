/*
 * Turns the command line's words into an Options in one pass from left to right, stopping at the
 * first bad word with a one-line message. Addresses go through inet_pton, so --listen and --proxy
 * take no host names; origins go through normalOrigin, which gives each a single spelling. Values
 * are written into the caller's Options as they are met, so after a failure it may hold the
 * earlier ones.
 */
#include "server/options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "hosts/shared/decimal.h"

namespace server {

namespace {

// A word of the command line in a message: short, and nothing that drives a terminal.
std::string shown(const std::string& text) {
  std::string out = "'";
  // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks.
  for (char c : text.substr(0, 60)) out += (c >= ' ' && c < 127) ? c : '?';
  return out + (text.size() > 60 ? "...'" : "'");
}

// ADDR:PORT with a numeric IPv4 address, or [IPv6]:PORT.
bool parseListen(const std::string& text, Options& options) {
  // The last colon splits, since an IPv6 address has its own: [::1]:8080 gives [::1] and 8080.
  // Without brackets, ::1:8080 leaves ::1, which the IPv4 check refuses.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string address = text.substr(0, colon);
  int port = 0;
  if (!hosts::parseDecimal(text.substr(colon + 1), 0, 65535, port)) return false;
  unsigned char bytes[16];
  if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return false;
  } else if (inet_pton(AF_INET, address.c_str(), bytes) != 1) {
    return false;
  }
  // Written only when both halves have passed, and without the brackets.
  options.address = address;
  options.port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

bool normalOrigin(const std::string& text, std::string& origin) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // One slash only: a second stays in the host and fails the character check below, as does a
  // path, query or user name.
  if (!lower.empty() && lower.back() == '/') lower.pop_back();
  const bool secure = lower.starts_with("https://");
  if (!secure && !lower.starts_with("http://")) return false;
  std::string host = lower.substr(secure ? 8 : 7);
  if (host.empty() || host.size() > 255) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' &&
        c != '[' && c != ']')
      return false;
  const std::string defaultPort = secure ? ":443" : ":80";
  if (host.ends_with(defaultPort)) host.resize(host.size() - defaultPort.size());
  origin = (secure ? "https://" : "http://") + host;
  return true;
}

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  std::set<std::string> seen;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // The branches below end in an else that stands for --origin, so a new option with a value
    // needs its name here and its own branch, or its value would be read as an origin.
    const bool takesValue = option == "--listen" || option == "--page" || option == "--max-rooms" ||
                            option == "--origin" || option == "--max-per-address" ||
                            option == "--proxy" || option == "--peer-timeout";
    if (!takesValue && option != "--help" && option != "--version") {
      error = "unknown option " + shown(option) + " (--help lists them)";
      return false;
    }
    // insert() reports false for a name already in the set. --origin and --proxy add to lists, so
    // they may repeat.
    if (option != "--origin" && option != "--proxy" && !seen.insert(option).second) {
      error = option + " given twice";
      return false;
    }
    if (option == "--help") {
      // Parsing goes on, so a bad word after --help still fails the whole command line.
      options.help = true;
      continue;
    }
    if (option == "--version") {
      options.version = true;
      continue;
    }
    if (i + 1 == arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    // The next word is the value whatever it looks like: --page --help names a folder called
    // --help.
    const std::string& value = arguments[++i];
    int number = 0;
    std::string origin;
    if (option == "--listen") {
      if (!parseListen(value, options)) {
        error = "--listen takes ADDR:PORT with a numeric address, not " + shown(value);
        return false;
      }
    } else if (option == "--page") {
      // An empty page in Options means the installed one, so an empty value is refused rather than
      // taken for the default.
      if (value.empty()) {
        error = "--page takes a folder";
        return false;
      }
      options.page = value;
    } else if (option == "--max-rooms") {
      if (!hosts::parseDecimal(value, 1, 100000, number)) {
        error = "--max-rooms takes a number from 1 to 100000, not " + shown(value);
        return false;
      }
      options.maxRooms = static_cast<size_t>(number);
    } else if (option == "--max-per-address") {
      if (!hosts::parseDecimal(value, 1, 1000000, number)) {
        error = "--max-per-address takes a number from 1 to 1000000, not " + shown(value);
        return false;
      }
      options.maxPerAddress = static_cast<size_t>(number);
    } else if (option == "--peer-timeout") {
      if (!hosts::parseDecimal(value, 5, 3600, number)) {
        error = "--peer-timeout takes seconds from 5 to 3600, not " + shown(value);
        return false;
      }
      options.peerTimeoutSeconds = number;
    } else if (option == "--proxy") {
      // Either family will do, but bare: [::1] is refused here, though --listen needs the
      // brackets.
      unsigned char bytes[16];
      if (inet_pton(AF_INET, value.c_str(), bytes) != 1 &&
          inet_pton(AF_INET6, value.c_str(), bytes) != 1) {
        error = "--proxy takes a numeric address, not " + shown(value);
        return false;
      }
      options.proxies.push_back(value);
    } else {
      if (!normalOrigin(value, origin)) {
        error = "--origin takes an origin such as https://example.org, not " + shown(value);
        return false;
      }
      options.origins.push_back(origin);
    }
  }
  return true;
}

// The defaults are typed out here, not read from Options, so changing one there means changing it
// here too.
std::string usageText() {
  return "Usage: korvelan-server [options]\n"
         "Serves the KORVELAN page and its online sessions.\n"
         "  --listen ADDR:PORT  address and port to listen on (default 127.0.0.1:8080;\n"
         "                      port 0 takes any free one)\n"
         "  --page DIR          the page's folder (default: the installed page)\n"
         "  --max-rooms N       rooms kept at once (default 256)\n"
         "  --origin URL        an origin whose pages may open a session, as\n"
         "                      https://example.org; repeatable (default: the server's own)\n"
         "  --max-per-address N connections held at once from one address, or one IPv6\n"
         "                      /64 (default 64)\n"
         "  --peer-timeout S    seconds a peer may answer no ping before it is cut off\n"
         "                      (default 60)\n"
         "  --proxy ADDR        a proxy's numeric address: a connection from it comes from\n"
         "                      the last address of its X-Forwarded-For; repeatable\n"
         "  --version           the program's version\n"
         "  --help              this list\n";
}

}  // namespace server
