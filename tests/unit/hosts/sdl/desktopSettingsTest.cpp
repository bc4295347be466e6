#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/desktopSettings.h"

namespace {

using desktop::Settings;

Settings parsed(const std::string& text, std::vector<std::string>& problems) {
  Settings settings;
  desktop::parseSettings(text, settings, problems);
  return settings;
}

TEST(DesktopSettings, WrittenAndReadBack) {
  Settings settings;
  settings.windowWidth = 1000;
  settings.windowHeight = 500;
  settings.fullscreen = true;
  settings.integerScale = true;
  settings.volume = 7;
  settings.muted = true;
  std::vector<std::string> problems;
  const Settings read = parsed(desktop::formatSettings(settings), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(desktop::formatSettings(read), desktop::formatSettings(settings));
  EXPECT_EQ(read.windowWidth, 1000);
  EXPECT_EQ(read.volume, 7);
  EXPECT_TRUE(read.muted);
  // The desktop's own size is not written, and not remembered.
  EXPECT_EQ(desktop::formatSettings(Settings{}).find("window"), std::string::npos);
}

// Each bad line is named once and skipped; the good lines around it count,
// with LF or CRLF line ends alike.
TEST(DesktopSettings, ABadLineIsSkippedAndTheGoodOnesCount) {
  const char* const bad[] = {
      "volume 300", "window 10x10", "window huge", "mute maybe",
      "scale",      "colour blue",  "volume 5 ",
  };
  for (const char* lineEnd : {"\n", "\r\n"}) {
    for (const char* line : bad) {
      SCOPED_TRACE(std::string(line) + (lineEnd[1] != 0 ? " with CRLF" : ""));
      const std::string text = std::string("mute yes") + lineEnd + line + lineEnd + "volume 80" +
                               lineEnd + "scale integer";
      std::vector<std::string> problems;
      const Settings settings = parsed(text, problems);
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0], std::string("line 2: '") + line + "' is not a setting");
      EXPECT_TRUE(settings.muted);
      EXPECT_EQ(settings.volume, 80);
      EXPECT_TRUE(settings.integerScale);
    }
  }
}

// Written back, the file keeps its comments and the lines the program does
// not use where they were; each setting takes its value in force on its own
// line, and the ones the file lacked come at its end.
TEST(DesktopSettings, LinesNotUnderstoodAreKeptInPlace) {
  std::vector<std::string> problems;
  Settings settings = parsed(
      "# mine\r\nvolume 300\r\ncolour blue\nvolume 20\nmute no\nvolume 30\nfuture-setting 1\n",
      problems);
  EXPECT_EQ(problems.size(), 3u);
  EXPECT_EQ(settings.volume, 30);
  settings.volume = 60;
  settings.muted = true;
  settings.windowWidth = 800;
  settings.windowHeight = 600;
  EXPECT_EQ(desktop::formatSettings(settings),
            "# mine\nvolume 300\ncolour blue\nvolume 60\nmute yes\nfuture-setting 1\n"
            "window 800x600\nfullscreen no\nscale sharp\n");
}

TEST(DesktopSettings, FileInAFolderMadeForItUnderANameInUtf8) {
  // The program's paths are UTF-8 on every system; the folders made for the
  // file must have the name as written, not its bytes in another encoding.
  namespace fs = std::filesystem;
  const std::string seed = std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  const fs::path folder = fs::temp_directory_path() / (u8"korvelan-Einstellungen-\u00e9-" +
                                                       std::u8string(seed.begin(), seed.end()));
  fs::remove_all(folder);
  const auto utf8 = [](const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  const fs::path file = folder / "config" / "korvelan" / "settings";
  const std::string path = utf8(file);
  Settings settings;
  std::vector<std::string> problems;
  std::string error;
  // No file yet: the defaults, and no complaint.
  EXPECT_TRUE(desktop::loadSettings(path, settings, problems, error));
  settings.volume = 80;
  ASSERT_TRUE(desktop::saveSettings(path, settings, error)) << error;
  EXPECT_TRUE(fs::is_regular_file(file));
  Settings read;
  ASSERT_TRUE(desktop::loadSettings(path, read, problems, error)) << error;
  EXPECT_EQ(read.volume, 80);
  EXPECT_TRUE(problems.empty());
  // A folder where the file should be cannot be read: the reason is given.
  const std::string notAFile = utf8(folder / "config");
  EXPECT_FALSE(desktop::loadSettings(notAFile, read, problems, error));
  EXPECT_NE(error.find("config"), std::string::npos) << error;
  fs::remove_all(folder);
}

#ifndef _WIN32
// A settings file behind a link (a dotfile manager's) is written where the
// link leads; the link stays a link.
TEST(DesktopSettings, WrittenThroughALinkToTheFileItLeadsTo) {
  char folder[] = "/tmp/korvelanSettingsXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string kept = std::string(folder) + "/kept";
  const std::string link = std::string(folder) + "/settings";
  std::FILE* file = std::fopen(kept.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("volume 20\n", file);
  std::fclose(file);
  ASSERT_EQ(symlink("kept", link.c_str()), 0);
  Settings settings;
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(desktop::loadSettings(link, settings, problems, error)) << error;
  EXPECT_EQ(settings.volume, 20);
  settings.volume = 60;
  ASSERT_TRUE(desktop::saveSettings(link, settings, error)) << error;
  struct stat status;
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  Settings read;
  ASSERT_TRUE(desktop::loadSettings(kept, read, problems, error)) << error;
  EXPECT_EQ(read.volume, 60);
  std::remove(link.c_str());
  std::remove(kept.c_str());
  std::remove(folder);
}
#endif

}  // namespace
