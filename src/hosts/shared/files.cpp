#include "hosts/shared/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hosts {

namespace {

std::string reason() {
  return std::strerror(errno);
}

std::string sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool readWholeFile(const std::string& path, size_t limit, std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + printablePath(path) + ": " + reason();
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    error = "cannot read " + printablePath(path) + ": " +
            (S_ISDIR(status.st_mode) ? std::string("it is a directory") : reason());
    ::close(fd);
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + printablePath(path) + ": " + reason();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > limit) {
      error = printablePath(path) + " is larger than " + sizeText(limit);
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + printablePath(path) + ": " + reason();
    return false;
  }
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  int failure = 0;  // the first error, 0 while all is well
  while (written < size && failure == 0) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n == 0) failure = ENOSPC;
    if (n > 0) written += static_cast<size_t>(n);
  }
  // The permissions an ordinary new file gets, not mkstemp's private ones.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (failure == 0 && ::fchmod(fd, 0666 & ~mask) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  error = "cannot write " + printablePath(path) + ": " + std::strerror(failure);
  ::unlink(temporary.c_str());
  return false;
}

std::string printable(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::string printablePath(std::string_view path) {
  return printable(path, 400);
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

// Gives the unnamed file `fd` the name `path`, never replacing a file that
// holds it (EEXIST); the error, or 0.
int linkStreamedFile(int fd, const std::string& path) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int failure = errno;
  // Without /proc the descriptor itself is linked, where the process may.
  if (failure == ENOENT && ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return failure;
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
    const int linked = linkStreamedFile(fd_, path_);
    if (linked != EEXIST) return linked;
    // An old file holds the name: the new one takes a temporary name for as
    // long as the rename over it takes.
    for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
      const std::string candidate =
          path_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      const int result = linkStreamedFile(fd_, candidate);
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
