// Folders and the local time as the system has them: what the desktop needs
// to find, make and name the files a player keeps.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace hosts {

// What separates a folder's name from the names in it; Windows takes both.
#ifdef _WIN32
constexpr const char* FOLDER_SEPARATOR = "\\";
constexpr const char* FOLDER_SEPARATORS = "\\/";
#else
constexpr const char* FOLDER_SEPARATOR = "/";
constexpr const char* FOLDER_SEPARATORS = "/";
#endif

bool pathExists(const std::string& path);
bool isFolder(const std::string& path);
// Makes `folder` and the folders above it that are missing, private to the
// user where the system has such permissions; false with the reason.
bool makeFolders(const std::string& folder, std::string& error);
// The local calendar time of `when`.
std::tm localTime(std::time_t when);

// What `path` is where it is not a regular file ("a directory", "a symbolic
// link", "not a regular file"); empty where it is one or there is nothing.
std::string notARegularFile(const std::string& path);
// A file made for writing where there was nothing, not even a symbolic link;
// nullptr with `taken` set when the name was in use, or with the reason.
std::FILE* createFile(const std::string& path, bool& taken, std::string& reason);
// The file's data on the disk; false with the reason.
bool syncFile(std::FILE* file, std::string& reason);
// Where the symbolic link `path` leads, as a path without links; empty where
// `path` is no link or leads nowhere.
std::string linkTarget(const std::string& path);
// Gives `from` the name `to`, over an old file of that name.
bool renameOver(const std::string& from, const std::string& to, std::string& reason);

}  // namespace hosts
