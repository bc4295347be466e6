// What the desktop program remembers between runs (the window's size,
// fullscreen, the scale, the volume and mute), as a small text file in the
// desktop's configuration folder.
#pragma once

#include <string>
#include <vector>

namespace desktop {

struct Settings {
  int windowWidth = 0;  // 0: the size that suits the desktop
  int windowHeight = 0;
  bool fullscreen = false;
  bool integerScale = false;
  int volume = 50;
  bool muted = false;
  // The file's lines as they were read, so that it is written back with the
  // player's comments and the lines this program cannot use kept in place.
  std::vector<std::string> fileLines;
};

// The file's text: each setting on the line where the file had it, every
// other line as it was, and the settings the file did not have at its end.
std::string formatSettings(const Settings& settings);
// Reads the file's text line by line, LF or CRLF: the good lines are used,
// and each line that is not a setting is skipped with the line and what is
// wrong with it in `problems`.
void parseSettings(const std::string& text, Settings& settings, std::vector<std::string>& problems);

// A missing file leaves the defaults quietly; an unreadable one leaves them
// with the reason in `error`. Lines that are not settings are in `problems`.
bool loadSettings(const std::string& path, Settings& settings, std::vector<std::string>& problems,
                  std::string& error);
// Writes the file whole or not at all, making its folder when needed.
bool saveSettings(const std::string& path, const Settings& settings, std::string& error);

}  // namespace desktop
