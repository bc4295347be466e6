/*
 * Turns user-dirs.dirs text into a folder path, and the local time into a file name's stem; the
 * two functions share no state.
 */
#include "hosts/sdl/desktopFolders.h"

#include <ctime>
#include <sstream>

#include "hosts/shared/folders.h"

namespace desktop {

std::string picturesFolderIn(const std::string& userDirs, const std::string& home) {
  constexpr const char* KEY = "XDG_PICTURES_DIR=\"";
  std::istringstream lines(userDirs);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    // The key must open the line, so an entry commented out with "#" is passed over.
    if (line.rfind(KEY, 0) != 0) continue;
    const size_t start = std::char_traits<char>::length(KEY);
    const size_t end = line.find('"', start);
    if (end == std::string::npos) continue;
    const std::string value = line.substr(start, end - start);
    // The file's own rules: a path relative to $HOME, or an absolute one.
    if (value.rfind("$HOME/", 0) == 0 && !home.empty()) {
      // Dropping only the five characters of "$HOME" keeps the slash: "$HOME/Pics" with home "/h"
      // gives "/h/Pics".
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    } else {
      // The last closed entry decides, so an unusable one also cancels an earlier good one.
      found.clear();
    }
  }
  if (found == home || found == home + "/") return "";
  return found;
}

std::string newFileStem() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  const std::tm local = hosts::localTime(now);
  // Eight digits, a dash and six digits: 15 characters plus the terminator fit in 32.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("korvelan-") + stamp;
}

}  // namespace desktop
