// Where the desktop program puts what a player keeps: screenshots and text
// pages in the desktop's pictures folder (desktopPlaces.h), under names that
// take no old file's.
#pragma once

#include <string>

namespace desktop {

// The pictures folder that the desktop's user-dirs.dirs text names
// (XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path), empty when it
// names none or names the home folder itself.
std::string picturesFolderIn(const std::string& userDirs, const std::string& home);

// The name a kept file starts with: korvelan-DATE-TIME, to be given its
// extension, and a number where that is taken, by hosts::writeNewFile.
std::string newFileStem();

}  // namespace desktop
