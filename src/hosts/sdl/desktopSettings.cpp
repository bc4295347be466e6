#include "hosts/sdl/desktopSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hosts/sdl/desktopOptions.h"
#include "hosts/shared/files.h"

namespace desktop {

namespace {

// Far beyond any settings file; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 4096;

bool parseYesNo(const std::string& text, bool& value) {
  if (text != "yes" && text != "no") return false;
  value = text == "yes";
  return true;
}

bool parseLine(const std::string& name, const std::string& value, Settings& settings) {
  if (name == "window") {
    return parseWindowSize(value, settings.windowWidth, settings.windowHeight);
  }
  if (name == "fullscreen") return parseYesNo(value, settings.fullscreen);
  if (name == "mute") return parseYesNo(value, settings.muted);
  if (name == "scale") {
    if (value != "sharp" && value != "integer") return false;
    settings.integerScale = value == "integer";
    return true;
  }
  if (name == "volume") {
    if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != value.npos) {
      return false;
    }
    settings.volume = std::atoi(value.c_str());
    return settings.volume <= 100;
  }
  return false;
}

// Makes `folder` and the folders above it, private to the user as the
// desktop's configuration folders are.
bool makeFolders(const std::string& folder, std::string& error) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = hosts::printablePath(part) + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string formatSettings(const Settings& settings) {
  std::ostringstream text;
  text << "# korvelan's settings, written as the program ends\n";
  if (settings.windowWidth > 0) {
    text << "window " << settings.windowWidth << 'x' << settings.windowHeight << '\n';
  }
  text << "fullscreen " << (settings.fullscreen ? "yes" : "no") << '\n'
       << "scale " << (settings.integerScale ? "integer" : "sharp") << '\n'
       << "volume " << settings.volume << '\n'
       << "mute " << (settings.muted ? "yes" : "no") << '\n';
  return text.str();
}

bool parseSettings(const std::string& text, Settings& settings, std::string& error) {
  Settings read = settings;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (!parseLine(name, value, read)) {
      error =
          "line " + std::to_string(number) + ": '" + hosts::printable(line) + "' is not a setting";
      return false;
    }
  }
  settings = read;
  return true;
}

std::string settingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // As the desktop's own programs do, a relative XDG_CONFIG_HOME is ignored.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/korvelan/settings";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/korvelan/settings";
  return "";
}

bool loadSettings(const std::string& path, Settings& settings, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 && errno == ENOENT) return true;
  std::string text;
  if (!hosts::readWholeFile(path, MAX_SETTINGS_BYTES, text, error)) return false;
  if (!parseSettings(text, settings, error)) {
    error = hosts::printablePath(path) + ": " + error;
    return false;
  }
  return true;
}

bool saveSettings(const std::string& path, const Settings& settings, std::string& error) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), error)) {
    return false;
  }
  const std::string text = formatSettings(settings);
  return hosts::writeFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace desktop
