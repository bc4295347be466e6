// The folders of the user's desktop that the program keeps its files in, as
// each system names them.
#pragma once

#include <string>

namespace desktop {

// The player's home folder: on Windows the user's profile; elsewhere $HOME,
// or where it is unset or not absolute, the one the password database gives.
// Empty when there is none.
std::string homeFolder();

// The settings file: on Windows %APPDATA%\\korvelan\\settings; elsewhere
// $XDG_CONFIG_HOME/korvelan/settings, or under the home folder's .config. Empty when the
// system names no such folder.
std::string settingsPath();

// The pictures folder where it exists (Windows' known Pictures folder, or the
// one the desktop's user-dirs.dirs names), otherwise the home folder,
// otherwise the current one.
std::string picturesFolder();

}  // namespace desktop
