// Files the programs read and write, handled as a careful program handles
// them: what is read may come from anyone (a script, a recording sent with a
// bug report) and is refused cleanly when it is not a sane file; what is
// written replaces the old file whole or not at all, never replaces what is
// not a regular file, and leaves no partial file behind, even when the
// program is killed in the middle.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

// The largest script or recording read: far beyond any session, small
// enough that a device without end is never read without end.
constexpr size_t MAX_INPUT_FILE_BYTES = 64u << 20;

// Reads a whole regular file of at most `limit` bytes; false with the reason
// (the system's, or what is wrong with the file) in `error`. Anything but a
// regular file is refused without waiting on it: a FIFO cannot hang the reader.
bool readWholeFile(const std::string& path, size_t limit, std::string& text, std::string& error);

// Writes `size` bytes to a file without a name beside `path` (a temporary
// name where the file system has no such files), then gives it the name: a
// failed write leaves the old file as it was and no partial file. A name held
// by a symbolic link, a device, a FIFO, a socket or a folder is refused.
bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error);

// Writes a file that did not exist in `folder`: `stem` + "." + `extension`,
// or where that name is taken, even by a file made a moment ago by another
// program, `stem`-2, -3 and so on. The path written goes into `path`.
bool writeNewFile(const std::string& folder, const std::string& stem, const char* extension,
                  const void* data, size_t size, std::string& path, std::string& error);

// True when `name` stays inside the folder it is taken from: relative,
// naming a file, and with no ".." among its parts.
bool isNameInside(std::string_view name);

// The output folder, opened (and made, with its parents, when `make` is set)
// so that names inside it are taken from the folder itself, wherever its path
// leads later; -1 with the reason in `error`.
int openOutputFolder(const std::string& path, bool make, std::string& error);
void closeOutputFolder(int folder);

// Why writing `name` (isNameInside) into the folder `folder` would be refused
// as things stand: a symbolic link or a file where a folder on its way should
// be, or a final name that is not a regular file. Empty when it would not be;
// folders still missing are no reason, since the write makes them.
std::string insideWriteProblem(int folder, std::string_view name);

// writeFileAtomically for `name` (isNameInside) inside the folder `folder`,
// with the folders on its way made as needed. No symbolic link is followed
// on the way, so the file cannot land outside the folder. `shownPath` names
// the file in `error`.
bool writeFileInside(int folder, std::string_view name, const std::string& shownPath,
                     const void* data, size_t size, std::string& error);

// `text` as it may be quoted in a message: control characters and bytes
// outside printable ASCII escaped, cut to about `limit` characters.
std::string printable(std::string_view text, size_t limit = 60);
// A file's name as a message gives it: printable, and cut only where no
// ordinary path would be.
std::string printablePath(std::string_view path);

// A file written piece by piece while a run goes on, so that nothing of it is
// held in memory, which takes its name only once it is whole: until then the
// old file stays as it was, and a run that fails or is killed leaves no
// partial file (on Linux the unfinished file has no name at all; elsewhere
// it has a temporary one beside the target, taken away when given up).
class StreamedFile {
 public:
  StreamedFile() = default;
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  // A file never finished is given up.
  ~StreamedFile();

  // Starts the file that is to replace `path`; false with the reason in `error`.
  bool open(const std::string& path, std::string& error);
  // Adds bytes; a failure is kept for finish() to report, and nothing more
  // is written after it.
  void write(const void* data, size_t size);
  // Writes what is still buffered, takes the file to the disk and gives it
  // its name; false with the reason (the first failure) in `error`.
  bool finish(std::string& error);

 private:
  void flush();
  void giveUp();
  // Gives the whole file its name, replacing the old one in one step; the
  // error, or 0.
  int takeName();

  std::string path_;
  std::string temporary_;  // the file's temporary name, empty while it has none
  int fd_ = -1;
  int failure_ = 0;  // the first error, 0 while all is well
  std::string buffer_;
};

}  // namespace hosts
