/*
 * Asks the POSIX system about paths and makes, creates, syncs and renames what they name. The
 * functions share no state and can be called in any order. Failures come back as a false, null or
 * empty result, with the system's text where the caller passes a string for it.
 */
#include "hosts/shared/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hosts/shared/files.h"

namespace hosts {

bool pathExists(const std::string& path) {
  // lstat looks at the link itself, so a link leading nowhere still counts as existing.
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Mode 0700, as the desktop's configuration folders are.
bool makeFolders(const std::string& folder, std::string& error) {
  // Searching from 1 skips the root's slash: "/home/a" makes "/home", then, with no slash left,
  // the whole path. Existing parts are passed over.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = printablePath(part) + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string notARegularFile(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  return S_ISDIR(status.st_mode)   ? "a directory"
         : S_ISLNK(status.st_mode) ? "a symbolic link"
                                   : "not a regular file";
}

std::FILE* createFile(const std::string& path, bool& taken, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Read at once, before a later call can change errno.
  taken = fd < 0 && errno == EEXIST;
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      // O_EXCL proves the file was made here, so no older file is removed.
      std::remove(path.c_str());
    }
  }
  return file;
}

bool syncFile(std::FILE* file, std::string& reason) {
  if (::fsync(::fileno(file)) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

std::string linkTarget(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return "";
  // Null also when the link's target is missing; otherwise the caller must free the result.
  char* target = realpath(path.c_str(), nullptr);
  if (target == nullptr) return "";
  const std::string resolved = target;
  std::free(target);
  return resolved;
}

bool renameOver(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

}  // namespace hosts
