// korvelan-server: serves the KORVELAN page and keeps the rooms of its online
// sessions, relaying each host's stream to its guest and watchers.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "server/network.h"
#include "server/options.h"
#include "server/pageFiles.h"
#include "server/rooms.h"
#include "version.h"

namespace {

// The page installed with this program, under the same prefix as its folder;
// the prefix the build was configured for if the program cannot say where it is.
std::string installedPage() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return KORVELAN_INSTALLED_PAGE;
  return (program.parent_path() / KORVELAN_PAGE_FROM_PROGRAM).lexically_normal().string();
}

}  // namespace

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
  if (!page.open(options.page.empty() ? installedPage() : options.page, error)) {
    std::cerr << "korvelan-server: " << error << "\n";
    return 1;
  }
  server::Limits limits;
  limits.maxRooms = options.maxRooms;
  return server::serve(options, limits, page);
}
