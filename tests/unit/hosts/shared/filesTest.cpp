#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/shared/files.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() /
        ("korvelan-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string put(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The folder's entries, to show that no temporary file is left behind.
  int entries() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
  }

  fs::path folder;
};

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
      {"a device without end", "/dev/zero", 1 << 20, false, "/dev/zero is larger than 1 MB"},
      {"a missing file", (folder / "missing").string(), 1000, false,
       "cannot read " + (folder / "missing").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string error;
    EXPECT_EQ(readWholeFile(c.path, c.limit, text, error), c.read);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    if (c.read) {
      EXPECT_EQ(text.size(), c.limit);
    }
  }
}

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

  EXPECT_FALSE(writeFileAtomically((folder / "no" / "such").string(), "x", 1, error));
  EXPECT_EQ(error,
            "cannot write " + (folder / "no" / "such").string() + ": No such file or directory");
  EXPECT_EQ(contents(path), "new text");
  EXPECT_EQ(entries(), 2) << "nothing but out.txt and taken";
}

TEST(Printable, EscapesControlAndNonAsciiBytesAndCutsLongWords) {
  EXPECT_EQ(printable("plain words"), "plain words");
  EXPECT_EQ(printable("\x1B[2J\r\n\x7F\xC3\xA9"), "\\x1B[2J\\x0D\\x0A\\x7F\\xC3\\xA9");
  EXPECT_EQ(printable(std::string(100, 'a'), 10), std::string(10, 'a') + "...");
  EXPECT_EQ(printable(std::string("a\0b", 3)), "a\\x00b");
}

TEST_F(FilesTest, AStreamedFileReplacesTheOldOneOnlyOnceItIsWhole) {
  const std::string path = put("speaker.log", "old");
  // Far more than is buffered, in pieces of every size.
  std::string expected;
  for (int i = 0; expected.size() < 300000; ++i) expected += std::string(i % 97 + 1, 'a' + i % 26);
  std::string error;
  {
    StreamedFile file;
    ASSERT_TRUE(file.open(path, error)) << error;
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
    StreamedFile file;
    ASSERT_TRUE(file.open(path, error)) << error;
    file.write("lost", 4);
  }
  EXPECT_EQ(contents(path), expected);
  EXPECT_EQ(entries(), 2) << "nothing but the two logs";
}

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
  EXPECT_EQ(entries(), 1) << "no temporary file left";

  const std::string missing = (folder / "no" / "such.log").string();
  EXPECT_FALSE(StreamedFile().open(missing, error));
  EXPECT_EQ(error, "cannot write " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace hosts
