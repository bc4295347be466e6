#include "hosts/sdl/desktopFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "hosts/shared/files.h"

namespace desktop {

namespace {

constexpr size_t MAX_USER_DIRS_BYTES = 64 * 1024;

bool isFolder(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // Where a login would have set it from.
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
  return "";
}

std::string picturesFolderIn(const std::string& userDirs, const std::string& home) {
  constexpr const char* KEY = "XDG_PICTURES_DIR=\"";
  std::istringstream lines(userDirs);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    if (line.rfind(KEY, 0) != 0) continue;
    const size_t start = std::char_traits<char>::length(KEY);
    const size_t end = line.find('"', start);
    if (end == std::string::npos) continue;
    const std::string value = line.substr(start, end - start);
    // The file's own rules: a path relative to $HOME, or an absolute one.
    if (value.rfind("$HOME/", 0) == 0 && !home.empty()) {
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    } else {
      found.clear();
    }
  }
  if (found == home || found == home + "/") return "";
  return found;
}

std::string picturesFolder() {
  const std::string home = homeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string configFolder =
      config != nullptr && config[0] == '/' ? config : (home.empty() ? "" : home + "/.config");
  std::string userDirs;
  std::string error;
  if (!configFolder.empty() && hosts::readWholeFile(configFolder + "/user-dirs.dirs",
                                                    MAX_USER_DIRS_BYTES, userDirs, error)) {
    const std::string pictures = picturesFolderIn(userDirs, home);
    if (isFolder(pictures)) return pictures;
  }
  if (isFolder(home)) return home;
  return ".";
}

std::string newFileStem() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("korvelan-") + stamp;
}

}  // namespace desktop
