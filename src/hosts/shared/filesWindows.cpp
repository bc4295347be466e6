// The files of files.h as Windows keeps them: paths in UTF-8 reach the
// system's UTF-16 calls, and a file is replaced by a rename over it once its
// new text is on the disk.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "hosts/shared/files.h"
#include "hosts/shared/wideText.h"

namespace hosts {

namespace {

// A whole number of MB is shown as such: 64u << 20, or 67108864 bytes, gives "64 MB", while
// 1500000 gives "1500000 bytes". The lower bound keeps 0, also a multiple, as "0 bytes".
std::string sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// writeFileInside cuts the reason out of such a message after its first ": ", so the shape has to
// stay as it is.
std::string cannotWrite(const std::string& path, const std::string& why) {
  return "cannot write " + printablePath(path) + ": " + why;
}

// The parts of a name inside a folder, split at either separator.
std::vector<std::string> partsOf(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts and "." are dropped, so "a//b\.\c" gives a, b, c; ".." is kept for isNameInside to
  // refuse. After the last part `start` becomes size + 1, which ends the loop.
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string part(name.substr(start, end - start));
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The output folders opened, by number: Windows names a folder by its path.
std::vector<std::string>& outputFolders() {
  // A folder's number is its index here, so entries are never erased: that would shift the numbers
  // after it.
  static std::vector<std::string> folders;
  return folders;
}

// Why `path` cannot take a file written over it: a folder, or something that
// is not a plain file (a reparse point: a link or a junction).
std::string finalNameProblem(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
  // No attributes usually means that nothing is there yet, which is no obstacle; any other trouble
  // shows when the write itself is tried.
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a directory";
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "it is a symbolic link";
  return "";
}

// A handle that is closed when it goes out of scope.
struct Handle {
  HANDLE handle;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// A name of this process's own beside `name`, for a file being written.
std::wstring temporaryName(const std::wstring& name) {
  // The process id keeps programs apart and the counter keeps calls and threads apart: the first
  // file process 4120 writes for a.txt is a.txt.4120-1.part. Staying beside the target keeps the
  // later rename on one volume.
  static std::atomic<unsigned> made{0};
  return name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made) +
         L".part";
}

}  // namespace

bool readWholeFile(const std::string& path, size_t limit, std::string& text, std::string& error) {
  const std::wstring name = wideText(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // Asked first for the sake of the message: CreateFileW, opened this way, would refuse a folder
  // with no more than an access error.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "cannot read " + printablePath(path) + ": it is a directory";
    return false;
  }
  Handle file{CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    error = "cannot read " + printablePath(path) + ": " + systemReason(GetLastError());
    return false;
  }
  // A device (CON, NUL, a serial port) or a pipe has no end to read to.
  if (GetFileType(file.handle) != FILE_TYPE_DISK) {
    error = "cannot read " + printablePath(path) + ": it is not a regular file";
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.handle, buffer, sizeof buffer, &n, nullptr)) {
      error = "cannot read " + printablePath(path) + ": " + systemReason(GetLastError());
      return false;
    }
    // A read that succeeds with no bytes is the end of the file.
    if (n == 0) break;
    // Checked before the append, so `text` never grows past `limit`, and a file of exactly `limit`
    // bytes passes. Counting what is really read also stops a file that grows meanwhile. On
    // failure `text` may hold the part read so far.
    if (text.size() + n > limit) {
      error = printablePath(path) + " is larger than " + sizeText(limit);
      return false;
    }
    text.append(buffer, n);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error) {
  // A name of this process's own beside the file; CREATE_NEW takes no old one.
  const std::wstring name = wideText(path);
  const std::wstring temporary = temporaryName(name);
  // Checked before the temporary file is made, so a refusal leaves nothing to clean up.
  const std::string problem = finalNameProblem(path);
  if (!problem.empty()) {
    error = cannotWrite(path, problem);
    return false;
  }
  DWORD failure = 0;  // the first error, 0 while all is well
  {
    // The inner block closes the handle before the rename and the delete below: the file is opened
    // with no sharing, so neither would succeed while it is open.
    Handle file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
      error = "cannot write " + printablePath(path) + ": " + systemReason(GetLastError());
      return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size && failure == 0) {
      // WriteFile counts in a DWORD, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
      // at least three calls. With `size` 0 the loop is skipped and an empty file is written.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
      DWORD n = 0;
      if (!WriteFile(file.handle, bytes + done, chunk, &n, nullptr)) failure = GetLastError();
      // A write that succeeds without taking a byte would repeat forever, so it counts as a full
      // disk.
      if (failure == 0 && n == 0) failure = ERROR_DISK_FULL;
      done += n;
    }
    // The data must be on the disk before the rename, or a crash could leave the name on a file
    // whose contents never arrived.
    if (failure == 0 && !FlushFileBuffers(file.handle)) failure = GetLastError();
  }
  if (failure == 0 && !MoveFileExW(temporary.c_str(), name.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = GetLastError();
  }
  if (failure == 0) return true;
  error = "cannot write " + printablePath(path) + ": " + systemReason(failure);
  DeleteFileW(temporary.c_str());
  return false;
}

bool writeNewFile(const std::string& folderPath, const std::string& stem, const char* extension,
                  const void* data, size_t size, std::string& path, std::string& error) {
  // Written whole under a name of its own, then given the first free name:
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING never takes a name in use.
  const std::string draft = folderPath + "\\" + stem + ".part";
  if (!writeFileAtomically(draft, data, size, error)) return false;
  // Starts as "name taken" only to enter the loop. The names tried are stem.ext, stem-2.ext and so
  // on to stem-999.ext; any other error ends the search at once, since another number would not
  // help.
  DWORD failure = ERROR_ALREADY_EXISTS;
  for (int n = 1; (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) && n < 1000;
       ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    path = folderPath + "\\" + stem + suffix + "." + extension;
    failure = MoveFileExW(wideText(draft).c_str(), wideText(path).c_str(), MOVEFILE_WRITE_THROUGH)
                  ? 0
                  : GetLastError();
  }
  if (failure == 0) return true;
  DeleteFileW(wideText(draft).c_str());
  error = cannotWrite(path, systemReason(failure));
  return false;
}

// Judges the text alone, without looking at the disk. "a/../b" is refused although it would end up
// inside, "a..b" passes because parts are compared whole, and "." is refused because partsOf
// leaves nothing of it.
bool isNameInside(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  // No root, no drive ("C:"), no stream ("file:stream").
  if (name.front() == '/' || name.front() == '\\' || name.back() == '/' || name.back() == '\\')
    return false;
  if (name.find(':') != std::string_view::npos) return false;
  const std::vector<std::string> parts = partsOf(name);
  if (parts.empty()) return false;
  for (const std::string& part : parts) {
    if (part == "..") return false;
  }
  return true;
}

int openOutputFolder(const std::string& path, bool make, std::string& error) {
  const std::filesystem::path folder(wideText(path));
  std::error_code made;
  if (make) std::filesystem::create_directories(folder, made);
  // `made` stays clear when `make` is off and when the folder already exists, so only a real
  // failure ends here.
  if (made) {
    error = "cannot make the folder " + printablePath(path) + ": " + made.message();
    return -1;
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = "cannot open the folder " + printablePath(path) + ": " +
            (attributes == INVALID_FILE_ATTRIBUTES ? systemReason(GetLastError())
                                                   : std::string("it is not a folder"));
    return -1;
  }
  outputFolders().push_back(path);
  // Numbers start at 0, which leaves -1 free to mean failure.
  return static_cast<int>(outputFolders().size() - 1);
}

void closeOutputFolder(int folder) {
  if (folder >= 0 && folder < static_cast<int>(outputFolders().size())) {
    // Emptied rather than erased, so the other folders keep their numbers. The closed number must
    // not be used again; one out of range, such as the -1 of a failed open, is ignored.
    outputFolders()[static_cast<size_t>(folder)].clear();
  }
}

// Walks down from the folder one part at a time: for "a/b/c.txt" it looks at a, then a\b, and
// leaves c.txt to finalNameProblem. A number never handed out makes at() throw.
std::string insideWriteProblem(int folder, std::string_view name) {
  if (!isNameInside(name)) return "it is not a file name inside the output folder";
  std::string walked = outputFolders().at(static_cast<size_t>(folder));
  const std::vector<std::string> parts = partsOf(name);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    walked += "\\" + parts[i];
    const DWORD attributes = GetFileAttributesW(wideText(walked).c_str());
    // Nothing can exist below a missing folder, so the rest of the name needs no look.
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";
    // Tested before the directory bit, because a link to a folder carries both bits and would
    // otherwise pass as a folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return "it leads through the symbolic link " + printablePath(walked);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return printablePath(walked) + " is not a folder";
  }
  return finalNameProblem(walked + "\\" + parts.back());
}

bool writeFileInside(int folder, std::string_view name, const std::string& shownPath,
                     const void* data, size_t size, std::string& error) {
  // The whole name is checked before any folder is made, so a refused name leaves no new folders
  // behind.
  const std::string why = insideWriteProblem(folder, name);
  if (!why.empty()) {
    error = cannotWrite(shownPath, why);
    return false;
  }
  std::string path = outputFolders().at(static_cast<size_t>(folder));
  const std::vector<std::string> parts = partsOf(name);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    path += "\\" + parts[i];
    // A folder that is already there is the usual case, not a failure.
    if (!CreateDirectoryW(wideText(path).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      error = cannotWrite(shownPath, "cannot make the folder " + printablePath(path) + ": " +
                                         systemReason(GetLastError()));
      return false;
    }
  }
  path += "\\" + parts.back();
  if (writeFileAtomically(path, data, size, error)) return true;
  // The inner message names the full path, so only its reason is kept, "it is a directory" for
  // instance, and put behind `shownPath`.
  error = cannotWrite(shownPath, error.substr(error.find(": ") + 2));
  return false;
}

// The stream's file: written under a temporary name through the system's
// handle (kept as a C runtime descriptor), then renamed over the old file.
namespace {

constexpr size_t STREAM_BUFFER_BYTES = 64 * 1024;

// The handle still belongs to the descriptor: it is closed by _close, never by CloseHandle.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

// Does nothing after a successful finish(), which leaves no descriptor and no temporary name.
StreamedFile::~StreamedFile() {
  giveUp();
}

bool StreamedFile::open(const std::string& path, std::string& error) {
  // Opening again abandons a file still unfinished, deleting its temporary file before the members
  // are reused.
  giveUp();
  path_ = path;
  failure_ = 0;
  buffer_.clear();
  const std::string problem = finalNameProblem(path);
  if (!problem.empty()) {
    error = cannotWrite(path, problem);
    return false;
  }
  const std::wstring temporary = temporaryName(wideText(path));
  const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = cannotWrite(path, systemReason(GetLastError()));
    return false;
  }
  // From here on the descriptor owns the handle, and _close ends both. Only when this fails must
  // the handle be closed directly.
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
    error = cannotWrite(path, "cannot keep the file open");
    return false;
  }
  // Set only once the file exists and is held, since giveUp() deletes whatever is named here.
  temporary_ = utf8Text(temporary.c_str());
  return true;
}

void StreamedFile::write(const void* data, size_t size) {
  if (fd_ < 0 || failure_ != 0) return;
  buffer_.append(static_cast<const char*>(data), size);
  // The buffer can pass 64 KiB by the size of the last piece, as the piece is added whole before
  // the check.
  if (buffer_.size() >= STREAM_BUFFER_BYTES) flush();
}

void StreamedFile::flush() {
  size_t done = 0;
  while (done < buffer_.size() && failure_ == 0) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer_.size() - done, 1u << 30));
    if (!WriteFile(handleOf(fd_), buffer_.data() + done, chunk, &n, nullptr)) {
      failure_ = static_cast<int>(GetLastError());
    } else if (n == 0) {
      failure_ = ERROR_DISK_FULL;
    }
    done += n;
  }
  // Emptied after a failure too: the file is lost by then, and write() takes nothing more.
  buffer_.clear();
}

int StreamedFile::takeName() {
  if (MoveFileExW(wideText(temporary_).c_str(), wideText(path_).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // The name is no longer in use, so giveUp() must find nothing to delete. When the rename fails
    // it stays set, and finish() has giveUp() remove the file.
    temporary_.clear();
    return 0;
  }
  return static_cast<int>(GetLastError());
}

bool StreamedFile::finish(std::string& error) {
  if (fd_ < 0) {
    error = cannotWrite(path_, "it was never opened");
    return false;
  }
  flush();
  if (failure_ == 0 && !FlushFileBuffers(handleOf(fd_)))
    failure_ = static_cast<int>(GetLastError());
  // Closed before takeName(), because a file opened without sharing cannot be renamed while open.
  // Resetting `fd_` keeps giveUp() from closing it twice.
  _close(fd_);
  fd_ = -1;
  if (failure_ == 0) failure_ = takeName();
  if (failure_ == 0) return true;
  error = cannotWrite(path_, systemReason(static_cast<unsigned long>(failure_)));
  giveUp();
  return false;
}

void StreamedFile::giveUp() {
  // Closing comes before deleting, which the open file would block. Every member is reset, so a
  // second call does nothing.
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) DeleteFileW(wideText(temporary_).c_str());
  temporary_.clear();
  buffer_.clear();
}

}  // namespace hosts
