/*
 * Builds a small page folder in a temporary directory and asks server::PageFolder for request
 * targets, checking the status, content type and body of each answer. SetUp opens the folder
 * before any get, and TearDown removes the whole tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/pageFiles.h"

namespace {

namespace fs = std::filesystem;

// A page folder with a file, a folder, a hidden file and links in and out,
// beside a secret that must never be served.
struct PageFilesTest : testing::Test {
  fs::path base;
  server::PageFolder page;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and base may take the name
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "pageFilesTest.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    fs::create_directories(base / "page" / "icons");
    write(base / "secret.txt", "secret");
    write(base / "page" / "index.html", "<!doctype html>");
    write(base / "page" / "korvelan.wasm", "\0asm");
    write(base / "page" / "icons" / "icon.svg", "<svg/>");
    write(base / "page" / ".hidden", "hidden");
    fs::create_symlink(base / "secret.txt", base / "page" / "out.txt");
    fs::create_symlink(base, base / "page" / "up");
    // This link stays inside the folder and is served; the two above lead out of it and give 404.
    fs::create_symlink("index.html", base / "page" / "start.html");
    std::string error;
    ASSERT_TRUE(page.open((base / "page").string(), error)) << error;
  }
  // remove_all deletes links without following them, so the link named up, which points back at
  // base, causes no loop.
  void TearDown() override { fs::remove_all(base); }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(PageFilesTest, ServesRegularFilesInsideTheFolderOnly) {
  struct Case {
    const char* target;
    int status;
    const char* type;
  };
  // A query or fragment does not count towards the file's name. Only the root stands for
  // index.html: /icons gives 404 with or without its slash. A target that does not begin with a
  // slash gives 400 instead.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/index.html?v=3#top", 200, "text/html; charset=utf-8"},
      {"/korvelan.wasm", 200, "application/wasm"},
      {"/icons/icon.svg", 200, "image/svg+xml"},
      {"/start.html", 200, "text/html; charset=utf-8"},
      {"/out.txt", 404, ""},
      {"/up/secret.txt", 404, ""},
      {"/../secret.txt", 404, ""},
      {"/icons/../../secret.txt", 404, ""},
      {"/%2e%2e/secret.txt", 404, ""},
      {"/.hidden", 404, ""},
      {"/icons", 404, ""},
      {"/icons/", 404, ""},
      {"//etc/passwd", 404, ""},
      {"/missing.js", 404, ""},
      {"http://example.org/index.html", 400, ""},
  };
  for (const Case& c : cases) {
    const server::PageFile file = page.get(c.target);
    EXPECT_EQ(file.status, c.status) << c.target;
    EXPECT_EQ(file.contentType, c.type) << c.target;
    if (file.status != 200) {
      EXPECT_TRUE(file.body.empty()) << c.target;
    }
  }
  EXPECT_EQ(page.get("/").body, "<!doctype html>");
}

TEST_F(PageFilesTest, AFolderThatIsNoneIsRefused) {
  server::PageFolder other;
  std::string error;
  // An existing file is refused just like a missing path, and the error for the latter names the
  // path.
  EXPECT_FALSE(other.open((base / "secret.txt").string(), error));
  EXPECT_FALSE(other.open((base / "none").string(), error));
  EXPECT_NE(error.find("none"), std::string::npos);
}

}  // namespace
