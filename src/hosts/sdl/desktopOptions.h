// The desktop program's command line: its options, read into what the
// program is asked to do, or the one line that says what is wrong.
#pragma once

#include <string>

#include "hosts/shared/onlineLink.h"

namespace desktop {

enum class ScaleMode { unset, sharp, integer };
enum class SoundMode { unset, on, off };

struct Options {
  bool help = false;
  bool version = false;
  std::string recordPath;
  std::string replayPath;
  // What the player asks for this run; unset ones come from the remembered
  // settings. A width of 0 is unset.
  int windowWidth = 0;
  int windowHeight = 0;
  bool fullscreen = false;
  ScaleMode scale = ScaleMode::unset;
  int volume = -1;                     // 0-100
  SoundMode sound = SoundMode::unset;  // --sound or --mute
  char display = 0;                    // the start question's answer: 'c', 'e' or 'v'
  bool invite = false;                 // open a room on inviteServer
  hosts::OnlineServer inviteServer;
  bool join = false;  // take the seat of joinLink, or watch
  hosts::OnlineLink joinLink;
  std::string caFile;  // certificates to trust for a server reached through TLS
};

// The options' help, as --help prints it.
extern const char* const USAGE;

// The window's sizes an option may ask for.
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
constexpr int MAX_WINDOW_SIDE = 16384;

// Reads argv[1..]; false with the message (without the program's name) in `error`.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// "WIDTHxHEIGHT" within the sizes a window may have.
bool parseWindowSize(const std::string& text, int& width, int& height);

}  // namespace desktop
