// The folders of folders.h as Windows keeps them: UTF-8 paths through the
// system's UTF-16 calls; a folder made under the user's profile gets the
// profile's permissions, which are the user's own.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "hosts/shared/files.h"
#include "hosts/shared/folders.h"
#include "hosts/shared/wideText.h"

namespace hosts {

bool pathExists(const std::string& path) {
  return GetFileAttributesW(wideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeFolders(const std::string& folder, std::string& error) {
  // Each folder on the way, after the drive ("C:\") or the server's share.
  for (size_t slash = folder.find_first_of("\\/", 3);;
       slash = folder.find_first_of("\\/", slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!CreateDirectoryW(wideText(part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS && !isFolder(part)) {
      error = printablePath(part) + ": " + systemReason(GetLastError());
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::string notARegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a symbolic link";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "not a regular file";
  return "";
}

std::FILE* createFile(const std::string& path, bool& taken, std::string& reason) {
  // CREATE_NEW takes no name in use, a link's included.
  const HANDLE handle = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    reason = systemReason(code);
    return nullptr;
  }
  taken = false;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (file == nullptr) {
    reason = "cannot open it as a stream";
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
    DeleteFileW(wideText(path).c_str());
  }
  return file;
}

bool syncFile(std::FILE* file, std::string& reason) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (FlushFileBuffers(handle)) return true;
  reason = systemReason(GetLastError());
  return false;
}

// A link on Windows is made only with the administrator's leave; the
// settings file is then replaced like any other.
std::string linkTarget(const std::string&) {
  return "";
}

bool renameOver(const std::string& from, const std::string& to, std::string& reason) {
  if (MoveFileExW(wideText(from).c_str(), wideText(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  reason = systemReason(GetLastError());
  return false;
}

}  // namespace hosts
