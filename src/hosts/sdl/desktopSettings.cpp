#include "hosts/sdl/desktopSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "hosts/sdl/desktopFolders.h"
#include "hosts/sdl/desktopOptions.h"
#include "hosts/shared/decimal.h"
#include "hosts/shared/files.h"
#include "hosts/shared/folders.h"

namespace desktop {

namespace {

// Far beyond any settings file; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 4096;

bool parseYesNo(const std::string& text, bool& value) {
  if (text != "yes" && text != "no") return false;
  value = text == "yes";
  return true;
}

// The settings' names, in the order a new file has them.
constexpr const char* NAMES[] = {"window", "fullscreen", "scale", "volume", "mute"};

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
    return hosts::parseDecimal(value, 0, 100, settings.volume);
  }
  return false;
}

// A setting's value as the file writes it; empty for one that is not written.
std::string valueOf(const std::string& name, const Settings& settings) {
  if (name == "window") {
    if (settings.windowWidth <= 0) return "";
    return std::to_string(settings.windowWidth) + "x" + std::to_string(settings.windowHeight);
  }
  if (name == "fullscreen") return settings.fullscreen ? "yes" : "no";
  if (name == "scale") return settings.integerScale ? "integer" : "sharp";
  if (name == "volume") return std::to_string(settings.volume);
  return settings.muted ? "yes" : "no";
}

// A line without its line end, and the setting's name and value in it; the
// name is empty for a blank line or a comment.
void splitLine(std::string& line, std::string& name, std::string& value) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  name.clear();
  value.clear();
  if (line.empty() || line[0] == '#') return;
  const size_t space = line.find(' ');
  name = line.substr(0, space);
  if (space != std::string::npos) value = line.substr(space + 1);
}

// True for a line that sets one of the settings: one that the file is read
// by and that is written back with the value in force.
bool isGoodLine(const std::string& name, const std::string& value) {
  Settings ignored;
  return parseLine(name, value, ignored);
}

}  // namespace

std::string formatSettings(const Settings& settings) {
  std::string text;
  if (settings.fileLines.empty()) text = "# korvelan's settings, written as the program ends\n";
  std::vector<std::string> written;
  const auto isWritten = [&written](const std::string& name) {
    for (const std::string& done : written) {
      if (done == name) return true;
    }
    return false;
  };
  for (std::string line : settings.fileLines) {
    std::string name;
    std::string value;
    splitLine(line, name, value);
    if (!isGoodLine(name, value)) {
      text += line + "\n";
      continue;
    }
    // A later line of the same setting said what the first now says.
    if (isWritten(name)) continue;
    written.push_back(name);
    const std::string now = valueOf(name, settings);
    if (!now.empty()) text += name + " " + now + "\n";
  }
  for (const char* name : NAMES) {
    if (isWritten(name)) continue;
    const std::string now = valueOf(name, settings);
    if (!now.empty()) text += std::string(name) + " " + now + "\n";
  }
  return text;
}

void parseSettings(const std::string& text, Settings& settings,
                   std::vector<std::string>& problems) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> fileLines;
  settings.fileLines.clear();
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string name;
    std::string value;
    splitLine(line, name, value);
    fileLines.push_back(line);
    if (name.empty()) continue;
    // Read into a copy, so that a bad value changes nothing.
    Settings read = settings;
    if (parseLine(name, value, read)) {
      settings = read;
    } else {
      problems.push_back("line " + std::to_string(number) + ": '" + hosts::printable(line) +
                         "' is not a setting");
    }
  }
  settings.fileLines = std::move(fileLines);
}

bool loadSettings(const std::string& path, Settings& settings, std::vector<std::string>& problems,
                  std::string& error) {
  if (!hosts::pathExists(path)) return true;
  std::string text;
  if (!hosts::readWholeFile(path, MAX_SETTINGS_BYTES, text, error)) return false;
  parseSettings(text, settings, problems);
  return true;
}

bool saveSettings(const std::string& path, const Settings& settings, std::string& error) {
  const size_t slash = path.find_last_of(hosts::FOLDER_SEPARATORS);
  if (slash != std::string::npos && slash > 0 &&
      !hosts::makeFolders(path.substr(0, slash), error)) {
    return false;
  }
  const std::string text = formatSettings(settings);
  // A settings file kept elsewhere behind a link, as dotfile managers keep
  // them, is the player's own choice: it is written where the link leads, and
  // the link stays.
  const std::string target = hosts::linkTarget(path);
  return hosts::writeFileAtomically(target.empty() ? path : target, text.data(), text.size(),
                                    error);
}

}  // namespace desktop
