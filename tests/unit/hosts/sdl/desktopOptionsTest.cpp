/*
 * Checks how the desktop program reads its command line and where it finds the player's folders.
 * The option tests pass word lists through parse() and compare either the filled Options or the
 * exact error line. The folder tests look up the pictures folder in the text of a user-dirs file,
 * and the home folder from the environment with the password database behind it. That last test
 * changes the environment of the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/desktopFolders.h"
#include "hosts/sdl/desktopOptions.h"
#include "hosts/sdl/desktopPlaces.h"
#include "hosts/sdl/desktopSettings.h"

namespace {

using desktop::Options;
using desktop::ScaleMode;

// Puts a program name in front, since parseOptions gets its words as main does, with the name
// first. The list is taken by value, so the insertion leaves the caller's case untouched. No null
// pointer follows the last word, unlike in a real argv, so the count alone marks the end.
bool parse(std::vector<const char*> words, Options& options, std::string& error) {
  words.insert(words.begin(), "korvelan");
  return desktop::parseOptions(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(DesktopOptions, EveryOptionAndItsValue) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--window", "1000x500", "--fullscreen", "--scale", "integer", "--volume", "0",
                     "--mute", "--display", "v", "--record", "a.script", "--replay", "b.script"},
                    options, error))
      << error;
  EXPECT_EQ(options.windowWidth, 1000);
  EXPECT_EQ(options.windowHeight, 500);
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scale, ScaleMode::integer);
  // 0 is a volume like any other; an option that was not given reads -1, as the plain case below
  // shows.
  EXPECT_EQ(options.volume, 0);
  EXPECT_EQ(options.sound, desktop::SoundMode::off);
  EXPECT_EQ(options.display, 'v');
  EXPECT_EQ(options.recordPath, "a.script");
  EXPECT_EQ(options.replayPath, "b.script");

  // With no words at all, the fields keep values that no option can give, so a caller can tell
  // "not given" from a choice such as volume 0 or sound off.
  Options plain;
  ASSERT_TRUE(parse({}, plain, error));
  EXPECT_EQ(plain.windowWidth, 0);
  EXPECT_EQ(plain.scale, ScaleMode::unset);
  EXPECT_EQ(plain.volume, -1);
  EXPECT_EQ(plain.sound, desktop::SoundMode::unset);
}

// A bad option or value is one line naming what is wrong.
TEST(DesktopOptions, BadOptionsAndValuesSayWhat) {
  struct Case {
    std::vector<const char*> words;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option --bogus (korvelan --help lists them)"},
      {{"-x"}, "unknown option -x (korvelan --help lists them)"},
      {{"--bogus=1"}, "unknown option --bogus (korvelan --help lists them)"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--window="}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not ''"},
      {{"--record="}, "--record needs a file"},
      {{"--window"}, "--window needs a value (korvelan --help lists them)"},
      {{"--window", "800"}, "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not '800'"},
      {{"--window", "319x240"},
       "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not '319x240'"},
      {{"--window", "800x-600"},
       "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not '800x-600'"},
      {{"--window", "99999999999x600"},
       "--window takes WIDTHxHEIGHT from 320x240 to 16384x16384, not '99999999999x600'"},
      {{"--volume", "101"}, "--volume takes a number from 0 to 100, not '101'"},
      {{"--volume", "+5"}, "--volume takes a number from 0 to 100, not '+5'"},
      {{"--scale", "smooth"}, "--scale takes sharp or integer, not 'smooth'"},
      {{"--display", "E"}, "--display takes c, e or v, not 'E'"},
      {{"--display", "\x1b[2J"}, "--display takes c, e or v, not '\\x1B[2J'"},
      {{"--record", "a", "--record", "b"}, "--record given twice"},
      {{"--volume", "5", "--volume=6"}, "--volume given twice"},
      {{"--fullscreen", "--fullscreen"}, "--fullscreen given twice"},
      {{"-h", "--help"}, "--help given twice"},
      {{"--mute", "--sound"}, "--mute and --sound ask for opposite things; give one"},
      {{"--invite", "ws://h:8080", "--join", "http://h:8080/#play=AbCdEfGhIjKlMnOpQr-_09"},
       "--invite and --join cannot be given together"},
      {{"--invite", "ws://h:8080", "--replay", "a"},
       "--invite and --replay cannot be given together"},
      {{"--join=http://h:8080/#watch=AbCdEfGhIjKlMnOpQr-_09", "--record", "a"},
       "--join and --record cannot be given together"},
      {{"--invite", "h:8080"},
       "the server's address is not one of ws[s]://HOST:PORT or http[s]://HOST:PORT"},
      {{"--ca-file", "ca.pem"},
       "--ca-file is for a server reached through TLS: give it with a wss:// or https:// "
       "--invite or --join"},
      {{"--ca-file", "ca.pem", "--invite", "ws://h:8080"},
       "--ca-file is for a server reached through TLS: give it with a wss:// or https:// "
       "--invite or --join"},
      {{"--ca-file=", "--invite", "wss://h"}, "--ca-file needs a file"},
      {{"--join", "http://h:8080/"}, "the link is not a room's: it ends in #play=ID or #watch=ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Fresh options for each case keep the values of one from reaching the next.
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.words, options, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(DesktopOptions, OnlineServerAndLink) {
  Options options;
  std::string error;
  // The slash after the port is accepted, and recording goes together with --invite, although
  // replaying does not.
  ASSERT_TRUE(parse({"--invite=http://127.0.0.1:8080/", "--record", "a.script"}, options, error))
      << error;
  EXPECT_TRUE(options.invite);
  EXPECT_EQ(options.inviteServer.port, 8080);
  // Starting over makes sure that the values checked next come from the second parse alone.
  options = Options{};
  ASSERT_TRUE(parse({"--join", "ws://h:9/#watch=AbCdEfGhIjKlMnOpQr-_09"}, options, error)) << error;
  EXPECT_TRUE(options.join);
  EXPECT_EQ(options.joinLink.kind, hosts::LinkKind::Watch);
  options = Options{};
  // The link names no port, so https supplies its standard one, 443, and also turns on TLS, which
  // is what makes --ca-file acceptable here.
  ASSERT_TRUE(parse({"--join", "https://h/#play=AbCdEfGhIjKlMnOpQr-_09", "--ca-file", "ca.pem"},
                    options, error))
      << error;
  EXPECT_TRUE(options.joinLink.server.tls);
  EXPECT_EQ(options.joinLink.server.port, 443);
  EXPECT_EQ(options.caFile, "ca.pem");
}

// The forms people type: a value after '=', -h for --help, and --sound,
// which undoes a --mute remembered from the last run.
TEST(DesktopOptions, FormsAsPeopleTypeThem) {
  Options options;
  std::string error;
  // Only the first = parts the option from its value, so --record=a=b.rec names the file a=b.rec.
  // Asking for help is no error: parsing succeeds and the other options are still filled in.
  ASSERT_TRUE(parse(
      {"--window=800x600", "--scale=integer", "--display=e", "--record=a=b.rec", "--sound", "-h"},
      options, error))
      << error;
  EXPECT_EQ(options.windowWidth, 800);
  EXPECT_EQ(options.windowHeight, 600);
  EXPECT_EQ(options.scale, ScaleMode::integer);
  EXPECT_EQ(options.display, 'e');
  EXPECT_EQ(options.recordPath, "a=b.rec");
  EXPECT_EQ(options.sound, desktop::SoundMode::on);
  EXPECT_TRUE(options.help);
  // A file whose name starts with "--" is still a value after the option.
  ASSERT_TRUE(parse({"--replay", "--odd=name"}, options, error)) << error;
  EXPECT_EQ(options.replayPath, "--odd=name");
}

TEST(DesktopFolders, PicturesFolderFromUserDirs) {
  struct Case {
    const char* userDirs;
    const char* expected;
  };
  // $HOME is replaced by the folder passed as second argument: "$HOME/Bilder" with /home/p gives
  // /home/p/Bilder. In the second row the commented-out line is passed over and the real one below
  // it counts. An empty result means that no usable folder was found, whether the entry is absent,
  // malformed or names the home folder itself.
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
      {"# XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n", "/srv/pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},    // the home folder itself
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},  // neither relative to $HOME nor absolute
      {"XDG_PICTURES_DIR=\"$HOME/Open\n", ""},  // no closing quote
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userDirs);
    EXPECT_EQ(desktop::picturesFolderIn(c.userDirs, "/home/p"), c.expected);
  }
}

#ifndef _WIN32
// Without HOME (a service, a cron job, `env -i`) the settings and pictures
// still go to the player's own home folder, as the password database has it.
TEST(DesktopFolders, HomeWithoutHomeVariable) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // getpwuid returns a pointer to storage that a later call may overwrite, so the folder is copied
  // before the code under test runs.
  const std::string fromDatabase = entry->pw_dir;
  const char* const saved[] = {std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")};
  // Changing the environment can invalidate what getenv returned, so the values are copied now.
  // From here on the saved pointers serve only to tell a variable that was unset from one that was
  // empty.
  const std::string home = saved[0] != nullptr ? saved[0] : "";
  const std::string config = saved[1] != nullptr ? saved[1] : "";
  // A value here would take the place of ~/.config and hide what the test is after, the path built
  // from the home folder.
  unsetenv("XDG_CONFIG_HOME");
  // Unset, empty and relative values must all lead to the database's folder. The cast gives the
  // null pointer the same type as the strings; with a bare nullptr the list would have no common
  // type to deduce.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(value == nullptr ? "unset" : value);
    if (value == nullptr) {
      unsetenv("HOME");
    } else {
      setenv("HOME", value, 1);
    }
    EXPECT_EQ(desktop::homeFolder(), fromDatabase);
    EXPECT_EQ(desktop::settingsPath(), fromDatabase + "/.config/korvelan/settings");
  }
  // An absolute HOME wins over the database, and nothing here creates the folder it names.
  setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(desktop::homeFolder(), "/somewhere/else");
  // The environment belongs to the whole process, so tests that run later would see the changed
  // HOME. A variable that was unset before is removed again, not set to an empty string.
  if (saved[0] != nullptr) {
    setenv("HOME", home.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  // This one was removed above, so it needs putting back only if it existed.
  if (saved[1] != nullptr) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}
#endif

}  // namespace
