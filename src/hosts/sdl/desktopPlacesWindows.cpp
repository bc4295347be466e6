// Windows' own folders for the user: the roaming application data for the
// settings, which follows the user from machine to machine, and the known
// Pictures folder, wherever the user has moved it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shlobj.h after windows.h, for SHGetKnownFolderPath.
#include <shlobj.h>

#include "hosts/sdl/desktopPlaces.h"
#include "hosts/shared/folders.h"
#include "hosts/shared/wideText.h"

namespace desktop {

namespace {

std::string knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) {
    folder = hosts::utf8Text(path);
  }
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::string homeFolder() {
  return knownFolder(FOLDERID_Profile);
}

std::string settingsPath() {
  const std::string data = knownFolder(FOLDERID_RoamingAppData);
  return data.empty() ? "" : data + "\\korvelan\\settings";
}

std::string picturesFolder() {
  const std::string pictures = knownFolder(FOLDERID_Pictures);
  if (hosts::isFolder(pictures)) return pictures;
  const std::string profile = homeFolder();
  if (hosts::isFolder(profile)) return profile;
  return ".";
}

}  // namespace desktop
