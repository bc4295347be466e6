// korvelan-server: serves the KORVELAN page and keeps the rooms of its online
// sessions, relaying each host's stream to its guest and watchers.
#include <iostream>
#include <string>
#include <vector>

#include "server/network.h"
#include "server/options.h"
#include "server/pageFiles.h"
#include "server/rooms.h"
#include "version.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  server::Options options;
  std::string error;
  if (!server::parseOptions(arguments, options, error)) {
    std::cerr << "korvelan-server: " << error << "\n";
    return 1;
  }
  if (options.help) {
    std::cout << server::usageText();
    return 0;
  }
  if (options.version) {
    std::cout << "korvelan-server " KORVELAN_VERSION "\n";
    return 0;
  }
  server::PageFolder page;
  if (!page.open(options.page.empty() ? KORVELAN_INSTALLED_PAGE : options.page, error)) {
    std::cerr << "korvelan-server: " << error << "\n";
    return 1;
  }
  server::Limits limits;
  limits.maxRooms = options.maxRooms;
  return server::serve(options, limits, page);
}
