/*
 * Finds the player's folders from the environment, with the password database behind $HOME.
 * Variables count only when absolute, so a relative one cannot tie the result to the current
 * folder. The other two functions build on homeFolder and must allow for its empty result.
 */
#include "hosts/sdl/desktopPlaces.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "hosts/sdl/desktopFolders.h"
#include "hosts/shared/files.h"
#include "hosts/shared/folders.h"

namespace desktop {

namespace {

constexpr size_t MAX_USER_DIRS_BYTES = 64 * 1024;

}  // namespace

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // Where a login would have set it from.
  const passwd* entry = getpwuid(getuid());
  // The entry belongs to the C library and a later lookup may overwrite it; returning a
  // std::string copies the path out in time.
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
  return "";
}

std::string picturesFolder() {
  const std::string home = homeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string configFolder =
      config != nullptr && config[0] == '/' ? config : (home.empty() ? "" : home + "/.config");
  std::string userDirs;
  std::string error;
  // A failed read is no error for the caller: the message is dropped and the home folder is tried
  // next.
  if (!configFolder.empty() && hosts::readWholeFile(configFolder + "/user-dirs.dirs",
                                                    MAX_USER_DIRS_BYTES, userDirs, error)) {
    const std::string pictures = picturesFolderIn(userDirs, home);
    if (hosts::isFolder(pictures)) return pictures;
  }
  if (hosts::isFolder(home)) return home;
  return ".";
}

std::string settingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // As the desktop's own programs do, a relative XDG_CONFIG_HOME is ignored.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/korvelan/settings";
  // Nothing here checks that the path exists; saveSettings makes the folders when it writes.
  const std::string home = homeFolder();
  if (!home.empty()) return home + "/.config/korvelan/settings";
  return "";
}

}  // namespace desktop
