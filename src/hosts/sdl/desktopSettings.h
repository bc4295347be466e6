// What the desktop program remembers between runs (the window's size,
// fullscreen, the scale, the volume and mute), as a small text file in the
// desktop's configuration folder.
#pragma once

#include <string>

namespace desktop {

struct Settings {
  int windowWidth = 0;  // 0: the size that suits the desktop
  int windowHeight = 0;
  bool fullscreen = false;
  bool integerScale = false;
  int volume = 50;
  bool muted = false;
};

// The file's text, and the settings read from it; false with the line and
// what is wrong with it in `error`, `settings` then untouched.
std::string formatSettings(const Settings& settings);
bool parseSettings(const std::string& text, Settings& settings, std::string& error);

// The settings file: $XDG_CONFIG_HOME/korvelan/settings, or under
// $HOME/.config; empty when neither is set.
std::string settingsPath();

// A missing file leaves the defaults quietly; an unreadable one leaves them
// with the reason in `error`.
bool loadSettings(const std::string& path, Settings& settings, std::string& error);
// Writes the file whole or not at all, making its folder when needed.
bool saveSettings(const std::string& path, const Settings& settings, std::string& error);

}  // namespace desktop
