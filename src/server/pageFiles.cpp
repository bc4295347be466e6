/*
 * Maps a request target to a file's bytes in two stages: the text of the path is checked first,
 * then the real path it resolves to on disk. open() fixes the root that the second check compares
 * with, so it must have succeeded before get() is called. get() starts from a 404 and turns it
 * into a 200 only once the whole body is read.
 */
#include "server/pageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace server {

namespace {

// The page is a few files of some hundred kilobytes; nothing near this.
constexpr off_t LARGEST_FILE = 64 << 20;

// Names the page's files use: letters, digits, '.', '-', '_', in folders;
// no segment empty or starting with '.', so no "..", no hidden files.
bool plainPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  // True right after a slash, which is how /a//b and /.git are refused while /a.b passes. A
  // percent sign is not plain, so escapes are refused, not decoded.
  bool segmentStart = true;
  for (size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (c == '/') {
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    if (!plain || (segmentStart && c == '.')) return false;
    segmentStart = false;
  }
  return true;
}

// Empty when the path does not exist or cannot be resolved; errno then holds the reason, which
// open() reports.
std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

bool PageFolder::open(const std::string& folder, std::string& error) {
  root_ = realPath(folder);
  struct stat info {};
  if (root_.empty() || stat(root_.c_str(), &info) != 0) {
    error = "cannot use the page folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = "the page folder " + folder + " is not a folder";
    return false;
  }
  return true;
}

PageFile PageFolder::get(std::string_view target) const {
  PageFile file;
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target[0] != '/') {
    file.status = 400;
    return file;
  }
  std::string path(target);
  if (path.back() == '/') path += "index.html";
  if (!plainPath(path)) return file;
  // The real path must stay inside the folder: a link may point anywhere.
  const std::string resolved = realPath(root_ + path);
  // With the root /srv/page, /srv/page2/x shares the prefix, but its character at index 9 is 2,
  // not a slash. The size test comes first so that the index exists.
  if (resolved.size() <= root_.size() || resolved.compare(0, root_.size(), root_) != 0 ||
      resolved[root_.size()] != '/')
    return file;
  // The path is already resolved, so O_NOFOLLOW fails if its last part has become a link since.
  // O_NONBLOCK keeps a FIFO from blocking the thread before the type check below.
  const int descriptor = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return file;
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file read.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > LARGEST_FILE) {
    ::close(descriptor);
    return file;
  }
  file.body.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < file.body.size()) {
    const ssize_t got = ::read(descriptor, file.body.data() + done, file.body.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file shrank after fstat; the short body is then dropped below, not sent cut
    // off.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(descriptor);
  if (done != file.body.size()) {
    file.body.clear();
    return file;
  }
  file.status = 200;
  file.contentType = contentTypeOf(resolved);
  return file;
}

std::string contentTypeOf(std::string_view name) {
  struct Type {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Type TYPES[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // Case counts: LOGO.PNG falls through to the default. Order does not, as app.json does not end
  // in .js.
  for (const Type& type : TYPES)
    if (name.ends_with(type.extension)) return std::string(type.type);
  return "application/octet-stream";
}

}  // namespace server
