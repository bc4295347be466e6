#include "hosts/shared/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace hosts {

namespace {

std::string reason() {
  return std::strerror(errno);
}

std::string sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// A descriptor that is closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it now, for the error a close can still report.
  int close() {
    const int status = ::close(fd_);
    fd_ = -1;
    return status;
  }

 private:
  int fd_;
};

// The parts of a name between its slashes, leaving out empty ones and ".".
std::vector<std::string> partsOf(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

// Why a write refuses what holds `name` in `folder` now (nothing, or a
// regular file, is no reason), without following a symbolic link.
std::string finalNameProblem(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? "" : reason();
  if (S_ISREG(status.st_mode)) return "";
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  return "it is not a regular file";
}

// Opens the folders `parts` (all but the last part of a name) one by one
// from `folder`, never through a symbolic link, and making the missing ones
// when `make` is set. Without `make` a missing folder ends the walk with
// `opened` left closed and true returned. False with the reason in `why`.
bool walkFolders(int folder, const std::vector<std::string>& parts, bool make, Descriptor& opened,
                 std::string& why) {
  opened.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (opened.get() < 0) {
    why = reason();
    return false;
  }
  std::string walked;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const char* part = parts[i].c_str();
    walked += (walked.empty() ? "" : "/") + parts[i];
    constexpr int FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(opened.get(), part, FLAGS);
    if (fd < 0 && errno == ENOENT && !make) {
      opened.reset(-1);
      return true;
    }
    if (fd < 0 && errno == ENOENT) {
      if (::mkdirat(opened.get(), part, 0777) != 0 && errno != EEXIST) {
        why = "cannot make the folder " + printablePath(walked) + ": " + reason();
        return false;
      }
      fd = ::openat(opened.get(), part, FLAGS);
    }
    if (fd < 0) {
      const int failure = errno;
      struct stat status {};
      const bool seen = ::fstatat(opened.get(), part, &status, AT_SYMLINK_NOFOLLOW) == 0;
      if (seen && S_ISLNK(status.st_mode)) {
        why = "it leads through the symbolic link " + printablePath(walked);
      } else if (seen && !S_ISDIR(status.st_mode)) {
        why = printablePath(walked) + " is not a folder";
      } else {
        why = std::strerror(failure);
      }
      return false;
    }
    opened.reset(fd);
  }
  return true;
}

// Six characters for a temporary name, different at every call and in every process.
std::string uniqueSuffix() {
  static uint64_t counter = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15u);
  // The splitmix64 finaliser, so that neighbouring calls give unlike names.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  constexpr const char* DIGITS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i, x /= 62) suffix += DIGITS[x % 62];
  return suffix;
}

constexpr int NAME_TRIES = 100;

// A file being written: it has no name until it is whole where the file
// system allows such files (Linux's O_TMPFILE), and a temporary one elsewhere.
struct Draft {
  Descriptor fd;
  std::string temporary;  // empty while the file has no name
};

int openDraft(int folder, const std::string& name, Draft& draft) {
#ifdef O_TMPFILE
  const int unnamed = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    draft.fd.reset(unnamed);
    return 0;
  }
  // A file system (or a kernel) without such files takes the temporary name.
  if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
#endif
  for (int i = 0; i < NAME_TRIES; ++i) {
    const std::string temporary = name + "." + uniqueSuffix();
    const int fd = ::openat(folder, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      draft.fd.reset(fd);
      draft.temporary = temporary;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Writes the data and takes it to the disk; the first error, or 0.
int fill(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    written += static_cast<size_t>(n);
  }
  return ::fsync(fd) != 0 ? errno : 0;
}

// Gives the unnamed file `fd` the name `name` in `folder`, never replacing a
// file that holds it (EEXIST).
int linkUnnamed(int fd, int folder, const std::string& name) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int failure = errno;
#ifdef AT_EMPTY_PATH
  // Without /proc the descriptor itself is linked, where the process may.
  if (failure == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
#endif
  return failure;
}

// Gives the whole draft the name `name`, never replacing a file (EEXIST).
int nameDraft(int folder, Draft& draft, const std::string& name) {
  if (draft.temporary.empty()) return linkUnnamed(draft.fd.get(), folder, name);
#ifdef __linux__
  if (::renameat2(folder, draft.temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    draft.temporary.clear();
    return 0;
  }
  if (errno != EINVAL) return errno;
#endif
  // A second name that fails where the first is taken; the temporary one goes after.
  return ::linkat(folder, draft.temporary.c_str(), folder, name.c_str(), 0) == 0 ? 0 : errno;
}

// Gives the whole draft the name `name`, replacing the file that holds it in
// one step, so that the name always leads to the old file or the new.
int replaceWithDraft(int folder, Draft& draft, const std::string& name) {
  if (draft.temporary.empty()) {
    const int named = linkUnnamed(draft.fd.get(), folder, name);
    if (named != EEXIST) return named;
    // An old file holds the name: the new one takes a temporary name for as
    // long as the rename over it takes.
    int linked = EEXIST;
    std::string temporary;
    for (int i = 0; i < NAME_TRIES && linked == EEXIST; ++i) {
      temporary = name + "." + uniqueSuffix();
      linked = linkUnnamed(draft.fd.get(), folder, temporary);
    }
    if (linked != 0) return linked;
    draft.temporary = temporary;
  }
  if (::renameat(folder, draft.temporary.c_str(), folder, name.c_str()) != 0) return errno;
  draft.temporary.clear();
  return 0;
}

// Opens a draft in `folder` and writes it whole; the first error, or 0.
int writeDraft(int folder, const std::string& name, const void* data, size_t size, Draft& draft) {
  const int opened = openDraft(folder, name, draft);
  return opened != 0 ? opened : fill(draft.fd.get(), data, size);
}

// Closes the draft and takes away a temporary name that is left.
int finishDraft(int folder, Draft& draft, int failure) {
  if (draft.fd.get() >= 0 && draft.fd.close() != 0 && failure == 0) failure = errno;
  if (!draft.temporary.empty()) ::unlinkat(folder, draft.temporary.c_str(), 0);
  return failure;
}

std::string cannotWrite(const std::string& path, const std::string& why) {
  return "cannot write " + printablePath(path) + ": " + why;
}

bool writeReplacing(int folder, const std::string& name, const std::string& shownPath,
                    const void* data, size_t size, std::string& error) {
  const std::string problem = finalNameProblem(folder, name);
  if (!problem.empty()) {
    error = cannotWrite(shownPath, problem);
    return false;
  }
  Draft draft;
  int failure = writeDraft(folder, name, data, size, draft);
  // A temporary name goes before the rename: it cannot be taken back after it.
  if (failure == 0 && !draft.temporary.empty() && draft.fd.close() != 0) failure = errno;
  if (failure == 0) failure = replaceWithDraft(folder, draft, name);
  failure = finishDraft(folder, draft, failure);
  if (failure == 0) return true;
  error = cannotWrite(shownPath, std::strerror(failure));
  return false;
}

}  // namespace

bool readWholeFile(const std::string& path, size_t limit, std::string& text, std::string& error) {
  // Opened without waiting, so that a FIFO with no writer does not hang the
  // program, and then refused like every other file that is not regular.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot read " + printablePath(path) + ": " + reason();
    return false;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = "cannot read " + printablePath(path) + ": " + reason();
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot read " + printablePath(path) + ": it is " +
            (S_ISDIR(status.st_mode) ? "a directory" : "not a regular file");
    return false;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = "cannot read " + printablePath(path) + ": " + reason();
    return false;
  }
  if (static_cast<uint64_t>(status.st_size) > limit) {
    error = printablePath(path) + " is larger than " + sizeText(limit);
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + printablePath(path) + ": " + reason();
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the limit all the same.
    if (text.size() + static_cast<size_t>(n) > limit) {
      error = printablePath(path) + " is larger than " + sizeText(limit);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                                            : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    error = cannotWrite(path, std::strerror(EISDIR));
    return false;
  }
  const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    error = cannotWrite(path, reason());
    return false;
  }
  return writeReplacing(folder.get(), name, path, data, size, error);
}

bool writeNewFile(const std::string& folderPath, const std::string& stem, const char* extension,
                  const void* data, size_t size, std::string& path, std::string& error) {
  const std::string first = stem + "." + extension;
  const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    error = cannotWrite(folderPath + "/" + first, reason());
    return false;
  }
  Draft draft;
  int failure = writeDraft(folder.get(), first, data, size, draft);
  std::string name = first;
  if (failure == 0) failure = nameDraft(folder.get(), draft, name);
  for (int n = 2; failure == EEXIST && n < 1000; ++n) {
    name = stem + "-" + std::to_string(n) + "." + extension;
    failure = nameDraft(folder.get(), draft, name);
  }
  failure = finishDraft(folder.get(), draft, failure);
  path = folderPath + "/" + name;
  if (failure == 0) return true;
  error = cannotWrite(path, std::strerror(failure));
  return false;
}

bool isNameInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  const std::vector<std::string> parts = partsOf(name);
  if (parts.empty()) return false;
  for (const std::string& part : parts) {
    if (part == "..") return false;
  }
  return true;
}

int openOutputFolder(const std::string& path, bool make, std::string& error) {
  std::error_code made;
  if (make) std::filesystem::create_directories(path, made);
  if (made) {
    error = "cannot make the folder " + printablePath(path) + ": " + made.message();
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = "cannot open the folder " + printablePath(path) + ": " + reason();
  return fd;
}

void closeOutputFolder(int folder) {
  ::close(folder);
}

std::string insideWriteProblem(int folder, std::string_view name) {
  const std::vector<std::string> parts = partsOf(name);
  if (!isNameInside(name)) return "it is not a file name inside the output folder";
  Descriptor parent;
  std::string why;
  if (!walkFolders(folder, parts, false, parent, why)) return why;
  return parent.get() < 0 ? "" : finalNameProblem(parent.get(), parts.back());
}

bool writeFileInside(int folder, std::string_view name, const std::string& shownPath,
                     const void* data, size_t size, std::string& error) {
  const std::vector<std::string> parts = partsOf(name);
  Descriptor parent;
  std::string why;
  if (!isNameInside(name)) why = "it is not a file name inside the output folder";
  if (why.empty()) walkFolders(folder, parts, true, parent, why);
  if (!why.empty()) {
    error = cannotWrite(shownPath, why);
    return false;
  }
  return writeReplacing(parent.get(), parts.back(), shownPath, data, size, error);
}

namespace {

// Enough to make each write to the disk worth its call, little to hold.
constexpr size_t STREAM_BUFFER_BYTES = 64 * 1024;

#if defined(__linux__) && defined(O_TMPFILE)
// The folder a path's file lies in.
std::string folderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
#endif

}  // namespace

StreamedFile::~StreamedFile() {
  giveUp();
}

bool StreamedFile::open(const std::string& path, std::string& error) {
  giveUp();
  path_ = path;
  failure_ = 0;
  buffer_.clear();
  buffer_.reserve(STREAM_BUFFER_BYTES);
#if defined(__linux__) && defined(O_TMPFILE)
  fd_ = ::open(folderOfPath(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A file system without unnamed files takes a temporary name instead.
  if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR) {
    error = "cannot write " + printablePath(path) + ": " + reason();
    return false;
  }
#endif
  if (fd_ < 0) {
    temporary_ = path + ".XXXXXX";
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
      error = "cannot write " + printablePath(path) + ": " + reason();
      temporary_.clear();
      return false;
    }
    // The permissions an ordinary new file gets, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) failure_ = errno;
  }
  return true;
}

void StreamedFile::write(const void* data, size_t size) {
  if (fd_ < 0 || failure_ != 0) return;
  if (buffer_.size() + size > STREAM_BUFFER_BYTES) flush();
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= STREAM_BUFFER_BYTES) flush();
}

void StreamedFile::flush() {
  size_t written = 0;
  while (written < buffer_.size() && failure_ == 0) {
    const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure_ = errno;
    if (n == 0) failure_ = ENOSPC;
    if (n > 0) written += static_cast<size_t>(n);
  }
  buffer_.clear();
}

int StreamedFile::takeName() {
#if defined(__linux__) && defined(O_TMPFILE)
  if (temporary_.empty()) {
    const int linked = linkUnnamed(fd_, AT_FDCWD, path_);
    if (linked != EEXIST) return linked;
    // An old file holds the name: the new one takes a temporary name for as
    // long as the rename over it takes.
    for (int i = 0; i < NAME_TRIES && temporary_.empty(); ++i) {
      const std::string candidate = path_ + "." + uniqueSuffix();
      const int result = linkUnnamed(fd_, AT_FDCWD, candidate);
      if (result == 0) temporary_ = candidate;
      if (result != 0 && result != EEXIST) return result;
    }
    if (temporary_.empty()) return EEXIST;
  }
#endif
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
  temporary_.clear();
  return 0;
}

bool StreamedFile::finish(std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + printablePath(path_) + ": it was never opened";
    return false;
  }
  flush();
  if (failure_ == 0 && ::fsync(fd_) != 0) failure_ = errno;
  // A named file is closed before its rename, for the error a close can
  // still report; an unnamed one needs its descriptor to take a name.
  if (!temporary_.empty() && ::close(fd_) != 0 && failure_ == 0) failure_ = errno;
  if (!temporary_.empty()) fd_ = -1;
  if (failure_ == 0) failure_ = takeName();
  if (fd_ >= 0 && ::close(fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ == 0) return true;
  error = "cannot write " + printablePath(path_) + ": " + std::strerror(failure_);
  giveUp();
  return false;
}

void StreamedFile::giveUp() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

}  // namespace hosts
