/*
 * Checks the POSIX form of the file functions against a real folder that the fixture makes anew
 * for each test. Most tests follow one pattern: lay out files, links or special files, call a
 * function, then compare its error text, the contents and the number of entries, so that a
 * leftover temporary file shows up as one entry too many. Where the end state is not enough,
 * inotify reports the names used on the way, and forked processes compete for the same names. The
 * last tests cover the streamed writer, whose file appears under its name only after finish
 * succeeds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/shared/files.h"
#include "unit/hosts/shared/filesFixture.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

// The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999. Special files
// must be refused by their type, since /dev/zero never ends and has no size to compare with the
// limit.
TEST_F(FilesTest, ReadingTakesARegularFileUpToTheLimitAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string path;
    size_t limit;
    bool read;
    std::string error;  // how it starts
  };
  const std::string exact = put("exact", std::string(1000, 'a'));
  // Opening it to read would wait for a writer: the reader must not.
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Case cases[] = {
      {"a file of exactly the limit", exact, 1000, true, ""},
      {"one byte over", exact, 999, false, exact + " is larger than "},
      {"a directory", folder.string(), 1000, false,
       "cannot read " + folder.string() + ": it is a directory"},
      {"a device without end", "/dev/zero", 1 << 20, false,
       "cannot read /dev/zero: it is not a regular file"},
      {"a FIFO nobody writes to", fifo, 1000, false,
       "cannot read " + fifo + ": it is not a regular file"},
      {"a missing file", (folder / "missing").string(), 1000, false,
       "cannot read " + (folder / "missing").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string error;
    EXPECT_EQ(readWholeFile(c.path, c.limit, text, error), c.read);
    // Only the start is compared, because the message about size goes on after the words given
    // here. For the row that succeeds the expected start is empty and matches whatever the string
    // holds.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    if (c.read) {
      // Holds because the one row that succeeds has a file exactly as long as its limit.
      EXPECT_EQ(text.size(), c.limit);
    }
  }
}

// Goes through one success and two failures in the same folder, then checks that the failures
// touched neither the first file nor the number of entries.
TEST_F(FilesTest, WritingReplacesTheFileWholeOrLeavesItAsItWas) {
  const std::string path = put("out.txt", "old");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "new text", 8, error)) << error;
  EXPECT_EQ(contents(path), "new text");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  // A name taken by a folder: the temporary file was written, the rename fails.
  fs::create_directories(folder / "taken");
  EXPECT_FALSE(writeFileAtomically((folder / "taken").string(), "x", 1, error));
  EXPECT_EQ(error, "cannot write " + (folder / "taken").string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(folder / "taken"));

  // Here the parent folder is missing, so the failure comes before there is anything to rename.
  EXPECT_FALSE(writeFileAtomically((folder / "no" / "such").string(), "x", 1, error));
  EXPECT_EQ(error,
            "cannot write " + (folder / "no" / "such").string() + ": No such file or directory");
  EXPECT_EQ(contents(path), "new text");
  EXPECT_EQ(entries(), 2) << "nothing but out.txt and taken";
}

// A rename would replace the link or the special file itself, so the writer has to look at what
// holds the name first. The test checks both sides: the entries keep their type, and the file
// behind the link keeps its text.
TEST_F(FilesTest, WritingNeverReplacesWhatIsNotARegularFile) {
  const std::string outside = put("outside", "kept");
  fs::create_symlink(outside, folder / "link");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string why;
  };
  std::vector<Case> cases = {
      {(folder / "link").string(), "it is a symbolic link"},
      {(folder / "fifo").string(), "it is not a regular file"},
  };
  // A device of the test's own (where the test may make one), never the
  // machine's: replacing /dev/null as root would break the machine.
  const bool device = ::mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (device) cases.push_back({(folder / "null").string(), "it is not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(c.path, "x", 1, error));
    EXPECT_EQ(error, "cannot write " + c.path + ": " + c.why);
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link"));
  EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
  EXPECT_TRUE(!device || fs::is_character_file(folder / "null"));
  EXPECT_EQ(contents(outside), "kept");
  // These are outside, link and fifo, and null where the device could be made.
  EXPECT_EQ(entries(), device ? 4 : 3);
}

// Every name the folder's entries take while a file is written, as the
// kernel reports them, with what happened under it.
class FolderWatch {
 public:
  // Only changes made after this point are seen, so the watch is set up right before the write
  // under test. It does not block, which lets events() end once the queue is empty instead of
  // waiting for more.
  explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_ALL_EVENTS);
  }
  ~FolderWatch() { ::close(fd_); }
  // Empties the queue, so a second call returns only what happened since the first. The test below
  // relies on this to keep its two writes apart.
  std::vector<std::pair<std::string, uint32_t>> events() {
    std::vector<std::pair<std::string, uint32_t>> seen;
    // The kernel's records are read in place through a cast pointer, so the buffer needs their
    // alignment.
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // An event about the watched folder itself carries no name and is left out.
        if (event->len > 0) seen.emplace_back(event->name, event->mask);
        // Records differ in length: len counts the name with its padding, so a record with len 16
        // takes the 16 bytes of the header and 16 more.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  // Owned by this object; closing it also ends the watch. A copy would close it twice.
  int fd_;
};

TEST_F(FilesTest, AFileBeingWrittenHasNoNameAKillCouldLeaveBehind) {
  // O_TMPFILE is not supported by every file system, and the names checked below depend on it, so
  // the test tries it first and skips if it fails.
  const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
  ::close(probe);
  const std::string data(4 << 20, 'x');
  const std::string path = (folder / "out.bin").string();
  std::string error;

  // Written while it has no name (the kernel reports it as "#" and its
  // inode), then given its name whole: no other name is ever made.
  FolderWatch watch(folder);
  ASSERT_TRUE(writeFileAtomically(path, data.data(), data.size(), error)) << error;
  int modified = 0;
  for (const auto& [name, mask] : watch.events()) {
    if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      EXPECT_EQ(name, "out.bin");
    }
    if ((mask & IN_MODIFY) != 0) {
      EXPECT_EQ(name[0], '#') << name;
    }
    // Counts the writes seen, because the checks in this loop would also pass if no event had
    // arrived.
    modified += (mask & IN_MODIFY) != 0;
  }
  EXPECT_GT(modified, 0) << "the watch saw the writes";

  // Over an old file the whole new one is linked to a second name for as
  // long as the rename over the old one takes, and never written under it.
  ASSERT_TRUE(writeFileAtomically(path, data.data(), 5, error)) << error;
  // Holds only the events of the second write, as the first call took the earlier ones.
  for (const auto& [name, mask] : watch.events()) {
    // The second name must begin with the target's own name and a dot, eight characters in all;
    // what follows is left open.
    if ((mask & IN_CREATE) != 0) {
      EXPECT_EQ(name.substr(0, 8), "out.bin.") << name;
    }
    if ((mask & IN_MOVED_TO) != 0) {
      EXPECT_EQ(name, "out.bin");
    }
    if ((mask & IN_MODIFY) != 0) {
      EXPECT_EQ(name[0], '#') << name;
    }
  }
  EXPECT_EQ(contents(path), "xxxxx");
  EXPECT_EQ(entries(), 1);
}

// First shows the numbering in one process: shot.png is a file and shot-2.png a link, both count
// as taken, so the new file becomes shot-3.png. Then several processes ask for the same name at
// once, where looking for a free name and taking it in two steps would let one overwrite another.
TEST_F(FilesTest, NewFilesNeverTakeANameThatIsTakenEvenAtTheSameMoment) {
  put("shot.png", "old");
  const std::string outside = put("outside", "kept");
  fs::create_symlink(outside, folder / "shot-2.png");
  std::string path;
  std::string error;
  ASSERT_TRUE(writeNewFile(folder.string(), "shot", "png", "new", 3, path, error)) << error;
  EXPECT_EQ(path, (folder / "shot-3.png").string());
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(contents((folder / "shot.png").string()), "old");
  EXPECT_EQ(contents(outside), "kept");

  // Programs saving at the same moment: each file gets a name of its own.
  constexpr int PROGRAMS = 4;
  constexpr int FILES = 5;
  std::vector<pid_t> children;
  for (int i = 0; i < PROGRAMS; ++i) {
    const pid_t child = ::fork();
    // The child must leave by _exit and not return into the test, or it would go on to TearDown
    // and remove the folder while the others still write to it.
    if (child == 0) {
      std::string mine;
      std::string why;
      // The call stands before "&& all" in the loop, so the remaining files are still tried after
      // a failure.
      bool all = true;
      for (int n = 0; n < FILES; ++n)
        all = writeNewFile(folder.string(), "same", "txt", "x", 1, mine, why) && all;
      ::_exit(all ? 0 : 1);
    }
    children.push_back(child);
  }
  // All children must have ended before the files are counted.
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int made = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    made += entry.path().filename().string().rfind("same", 0) == 0;
  EXPECT_EQ(made, PROGRAMS * FILES);
  // The four are shot.png, outside, shot-2.png and shot-3.png; with 4 * 5 = 20 new files the
  // folder holds 24.
  EXPECT_EQ(entries(), 4 + PROGRAMS * FILES);
}

TEST(NameInside, OnlyRelativeFileNamesWithoutDotDot) {
  // Dots inside a longer name are harmless; only a whole component of two dots leads upwards.
  for (const char* name : {"a.png", "sub/a.png", "./a.png", "sub//a.png", "a..b", "..a", ".a"})
    EXPECT_TRUE(isNameInside(name)) << name;
  // Names that end in a folder are refused too, as "sub/" and "." give no file to write.
  for (const char* name :
       {"", "/etc/passwd", "../a", "sub/../../a", "sub/..", "..", ".", "sub/", "a/./../b"})
    EXPECT_FALSE(isNameInside(name)) << name;
  // The length is passed because a plain literal would end at the zero. System calls would stop
  // there as well and open "a", not the name that was checked.
  EXPECT_FALSE(isNameInside(std::string("a\0b", 3)));
}

// Links are laid at three places, as the file itself, as the first folder and as a deeper folder,
// all leading to elsewhere. Each name is first asked about and then written, and both must give
// the same reason.
TEST_F(FilesTest, WritesInsideTheOutputFolderNeverFollowASymbolicLinkOut) {
  const fs::path out = folder / "out";
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(out / "real");
  fs::create_directories(elsewhere);
  const std::string target = put("elsewhere/target", "kept");
  fs::create_symlink(target, out / "file-link");
  fs::create_symlink(elsewhere, out / "folder-link");
  fs::create_symlink(elsewhere, out / "real" / "deeper-link");
  put("out/plain", "a file");
  std::string error;
  // The later calls work from this descriptor and not from the folder's path; the test closes it
  // itself.
  const int fd = openOutputFolder(out.string(), false, error);
  ASSERT_GE(fd, 0) << error;

  struct Case {
    const char* name;
    std::string why;  // empty: written
  };
  const Case cases[] = {
      {"a.txt", ""},
      {"new/folders/a.txt", ""},
      {"real/a.txt", ""},
      {"file-link", "it is a symbolic link"},
      {"folder-link/target", "it leads through the symbolic link folder-link"},
      {"folder-link/new/a.txt", "it leads through the symbolic link folder-link"},
      {"real/deeper-link/target", "it leads through the symbolic link real/deeper-link"},
      {"plain/a.txt", "plain is not a folder"},
      {"real", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folders still to be made are no reason before the run.
    EXPECT_EQ(insideWriteProblem(fd, c.name), c.why);
    // The word "shown" stands in for the name in messages, so the error must carry it and not the
    // real path.
    const bool written = writeFileInside(fd, c.name, "shown", "new", 3, error);
    EXPECT_EQ(written, c.why.empty());
    if (written) {
      EXPECT_EQ(contents((out / c.name).string()), "new");
    } else {
      EXPECT_EQ(error, "cannot write shown: " + c.why);
    }
  }
  EXPECT_FALSE(writeFileInside(fd, "../a.txt", "shown", "new", 3, error));
  EXPECT_EQ(error, "cannot write shown: it is not a file name inside the output folder");
  ::close(fd);
  EXPECT_EQ(contents(target), "kept");
  // One entry, the target: nothing was created through the links either.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(folder / "a.txt"));
}

TEST(Printable, EscapesControlAndNonAsciiBytesAndCutsLongWords) {
  EXPECT_EQ(printable("plain words"), "plain words");
  // Each byte is escaped by itself, so one accented letter of two UTF-8 bytes becomes two escapes.
  EXPECT_EQ(printable("\x1B[2J\r\n\x7F\xC3\xA9"), "\\x1B[2J\\x0D\\x0A\\x7F\\xC3\\xA9");
  // The limit counts what is kept before the dots, so a limit of 10 gives 13 characters.
  EXPECT_EQ(printable(std::string(100, 'a'), 10), std::string(10, 'a') + "...");
  EXPECT_EQ(printable(std::string("a\0b", 3)), "a\\x00b");
}

TEST_F(FilesTest, AStreamedFileReplacesTheOldOneOnlyOnceItIsWhole) {
  const std::string path = put("speaker.log", "old");
  // Far more than is buffered, in pieces of every size.
  std::string expected;
  // Runs of changing length and letter, "a", "bb", "ccc" and so on, make a lost, doubled or
  // swapped piece show up in the comparison.
  for (int i = 0; expected.size() < 300000; ++i) expected += std::string(i % 97 + 1, 'a' + i % 26);
  std::string error;
  {
    StreamedFile file;
    ASSERT_TRUE(file.open(path, error)) << error;
    // The pieces grow threefold, 1, 3, 9 up to 59049, then wrap: 177147 % 70001 = 37145. The
    // position moves on by the old piece before the next size is worked out.
    for (size_t at = 0, piece = 1; at < expected.size(); at += piece, piece = piece * 3 % 70001)
      file.write(expected.data() + at, std::min(piece, expected.size() - at));
    EXPECT_EQ(contents(path), "old") << "while it is written";
    EXPECT_EQ(entries(), 1) << "the new file has no name yet";
    ASSERT_TRUE(file.finish(error)) << error;
  }
  EXPECT_EQ(contents(path), expected);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  // A new name, and a file given up before it was finished.
  const std::string fresh = (folder / "fresh.log").string();
  {
    StreamedFile file;
    ASSERT_TRUE(file.open(fresh, error)) << error;
    file.write("new", 3);
    ASSERT_TRUE(file.finish(error)) << error;
  }
  EXPECT_EQ(contents(fresh), "new");
  {
    // The block ends without finish, so the destructor has to drop what was written and leave the
    // old file in place.
    StreamedFile file;
    ASSERT_TRUE(file.open(path, error)) << error;
    file.write("lost", 4);
  }
  EXPECT_EQ(contents(path), expected);
  EXPECT_EQ(entries(), 2) << "nothing but the two logs";
}

// A folder holding the name does not stop open; the failure comes from finish, when the file is to
// take its name.
TEST_F(FilesTest, AStreamedFileThatCannotTakeItsNameLeavesNothing) {
  fs::create_directories(folder / "taken");
  const std::string taken = (folder / "taken").string();
  std::string error;
  StreamedFile file;
  ASSERT_TRUE(file.open(taken, error)) << error;
  file.write("x", 1);
  EXPECT_FALSE(file.finish(error));
  EXPECT_EQ(error, "cannot write " + taken + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(folder / "taken"));
  // Checked while the object still exists, so the folder is clean without waiting for its
  // destructor.
  EXPECT_EQ(entries(), 1) << "no temporary file left";

  const std::string missing = (folder / "no" / "such.log").string();
  // A missing parent folder is already reported by open, before anything is written.
  EXPECT_FALSE(StreamedFile().open(missing, error));
  EXPECT_EQ(error, "cannot write " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace hosts
