// The file functions as Windows has them (files.h): the POSIX form's tests
// are in filesTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/shared/files.h"
#include "hosts/shared/wideText.h"
#include "unit/hosts/shared/filesFixture.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

// The system's own words for the failures below, as the messages give them.
const std::string NO_FILE = systemReason(2);    // ERROR_FILE_NOT_FOUND
// A missing file and a missing parent folder have different codes, so the tests can tell which of
// the two a function met.
const std::string NO_FOLDER = systemReason(3);  // ERROR_PATH_NOT_FOUND
const std::string A_FOLDER = systemReason(5);   // ERROR_ACCESS_DENIED, renaming onto it

// The device is NUL, which Windows knows by name in any folder; it has to be refused by its type,
// before its size means anything.
TEST_F(FilesTest, ReadingTakesARegularFileUpToTheLimitAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string path;
    size_t limit;
    bool read;
    std::string error;  // how it starts
  };
  const std::string exact = put("exact", std::string(1000, 'a'));
  const Case cases[] = {
      {"a file of exactly the limit", exact, 1000, true, ""},
      {"one byte over", exact, 999, false, exact + " is larger than "},
      {"a directory", folder.string(), 1000, false,
       "cannot read " + folder.string() + ": it is a directory"},
      {"a device", "NUL", 1 << 20, false, "cannot read NUL: it is not a regular file"},
      {"a missing file", (folder / "missing").string(), 1000, false,
       "cannot read " + (folder / "missing").string() + ": " + NO_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string error;
    EXPECT_EQ(readWholeFile(c.path, c.limit, text, error), c.read);
    // The message about size goes on after the words given in the table, so only its start is
    // compared.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    if (c.read) {
      EXPECT_EQ(text.size(), c.limit);
    }
  }
}

// After the replacement come two failures, a folder in the way and a missing parent. Both must
// leave the first file with its new text and add no entry.
TEST_F(FilesTest, WritingReplacesTheFileWholeOrLeavesItAsItWas) {
  const std::string path = put("out.txt", "old");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "new text", 8, error)) << error;
  EXPECT_EQ(contents(path), "new text");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  // A name taken by a folder: the temporary file was written, the rename fails.
  fs::create_directories(folder / "taken");
  EXPECT_FALSE(writeFileAtomically((folder / "taken").string(), "x", 1, error));
  // The reason is the function's own wording here, not the system's text for a refused rename.
  EXPECT_EQ(error, "cannot write " + (folder / "taken").string() + ": it is a directory");
  EXPECT_TRUE(fs::is_directory(folder / "taken"));

  EXPECT_FALSE(writeFileAtomically((folder / "no" / "such").string(), "x", 1, error));
  EXPECT_EQ(error, "cannot write " + (folder / "no" / "such").string() + ": " + NO_FOLDER);
  EXPECT_EQ(contents(path), "new text");
  EXPECT_EQ(entries(), 2) << "nothing but out.txt and taken";
}

TEST_F(FilesTest, NamesAreUtf8OnEverySystem) {
  // The name the system shows must be the one written, not its UTF-8 bytes
  // read in another encoding.
  const fs::path name = folder / u8"partie-\u00e9t\u00e9-\u5c06\u68cb.txt";
  // Taken as UTF-8 on purpose: string() would convert to the system's narrow encoding, which may
  // lack some of these characters.
  const std::u8string utf8 = name.u8string();
  // Copied byte by byte, since a u8string does not convert to the plain string that the functions
  // take.
  const std::string path(utf8.begin(), utf8.end());
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "stones", 6, error)) << error;
  // Looks the file up by the path object, not by the UTF-8 bytes, so a name written in the wrong
  // encoding would not be found.
  EXPECT_TRUE(fs::is_regular_file(name));
  std::string text;
  ASSERT_TRUE(readWholeFile(path, 100, text, error)) << error;
  EXPECT_EQ(text, "stones");
  EXPECT_EQ(entries(), 1);
}

// With shot.png taken the numbering goes on at 2, and the old file keeps its text.
TEST_F(FilesTest, NewFilesTakeTheFirstFreeName) {
  put("shot.png", "old");
  std::string path;
  std::string error;
  ASSERT_TRUE(writeNewFile(folder.string(), "shot", "png", "new", 3, path, error)) << error;
  EXPECT_EQ(path, (folder / "shot-2.png").string());
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(contents((folder / "shot.png").string()), "old");
  EXPECT_EQ(entries(), 2) << "no draft left behind";
}

TEST_F(FilesTest, WritesInsideTheOutputFolderStayInsideIt) {
  std::string error;
  // The folder is not there yet, so this call has to make it.
  const int out = openOutputFolder((folder / "out").string(), true, error);
  ASSERT_GE(out, 0) << error;
  // A backslash separates folders here, and the missing folder sub is made on the way.
  ASSERT_TRUE(writeFileInside(out, "sub\\a.txt", "shown", "new", 3, error)) << error;
  EXPECT_EQ(contents((folder / "out" / "sub" / "a.txt").string()), "new");
  // Besides the two ways upwards, these are a name relative to a drive, one from the root of the
  // current drive, and one that would name a second stream of a.txt. Both the check and the writer
  // must refuse them.
  for (const char* name : {"..\\a.txt", "../a.txt", "C:a.txt", "\\a.txt", "a.txt:hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isNameInside(name));
    EXPECT_FALSE(writeFileInside(out, name, "shown", "new", 3, error));
  }
  fs::create_directories(folder / "out" / "taken");
  EXPECT_FALSE(writeFileInside(out, "taken", "shown", "new", 3, error));
  EXPECT_EQ(error, "cannot write shown: it is a directory");
  // Given back through the matching close function, before TearDown removes the folder.
  closeOutputFolder(out);
}

}  // namespace
}  // namespace hosts
