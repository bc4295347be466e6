/*
 * Turns the command line into an Options, stopping at the first mistake with one line in `error`.
 * The loop takes one option at a time: it splits off a value joined by '=', turns away repeats and
 * unknown names, then sets a flag or checks and stores the value. Clashes over online play and
 * certificates are judged after the loop, when the order of the options no longer matters. After
 * false, `options` may still hold what was read before the mistake.
 */
#include "hosts/sdl/desktopOptions.h"

#include <set>

#include "hosts/shared/decimal.h"
#include "hosts/shared/files.h"

namespace desktop {

// The parser does not read this text: a new option also needs its name in takesValue or known and
// its own branch in parseOptions.
const char* const USAGE =
    "usage: korvelan [options]\n"
    "  --fullscreen            start on the whole screen\n"
    "  --window WIDTHxHEIGHT   start in a window of this size, at most the desktop's\n"
    "  --scale sharp|integer   sharp: the picture fills the window at 4:3, sharp at any\n"
    "                          size; integer: whole pixels only, black borders around\n"
    "  --volume 0-100          the sound's loudness (50 is the PC speaker's own)\n"
    "  --mute                  start with the sound off\n"
    "  --sound                 start with the sound on, though it was off last time\n"
    "  --display c|e|v         answer the start question: CGA, EGA or VGA\n"
    "  --record FILE           write the session to FILE, to replay it later\n"
    "  --replay FILE           play a recorded session back, then go on from where it ended\n"
    "  --invite SERVER         open a room on a korvelan-server (ws://HOST:PORT or\n"
    "                          http://HOST:PORT, or wss:// or https:// through TLS)\n"
    "                          and play White there; the player and watch links are\n"
    "                          printed and shown in the title\n"
    "  --join LINK             open a room's player link (play Black) or watch link\n"
    "  --ca-file FILE          trust the certificates in FILE (PEM) for a server\n"
    "                          reached through TLS, besides the system's\n"
    "  --version               the program's version\n"
    "  --help, -h              this text\n"
    "Each option's value may also follow an '=', as in --window=800x600.\n";

// Splits at the first 'x', so "800x600" gives 800 and 600, and a second 'x' is left in the
// height's text. The height is read only after the width has passed, so on false the width may
// already be changed. The settings file's window line is read through here too, so the limits hold
// for both.
bool parseWindowSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return hosts::parseDecimal(text.substr(0, x), MIN_WINDOW_WIDTH, MAX_WINDOW_SIDE, width) &&
         hosts::parseDecimal(text.substr(x + 1), MIN_WINDOW_HEIGHT, MAX_WINDOW_SIDE, height);
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  // Holds names without their values and with -h already turned into --help, so "--window=800x600
  // --window 640x480" and "-h --help" both count as repeats.
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // --window=800x600 as well as --window 800x600.
    std::string joinedValue;
    // Kept apart from joinedValue because "--record=" has a value that is empty: it must be
    // refused as empty, not filled from the next word.
    bool joined = false;
    const size_t equals = option.find('=');
    // Only the first '=' splits, so "--record=a=b" names the file "a=b". A single dash is left
    // whole, which makes "-h=1" an unknown option.
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      joinedValue = option.substr(equals + 1);
      option.resize(equals);
      joined = true;
    }
    if (option == "-h") option = "--help";
    if (!given.insert(option).second) {
      error = hosts::printable(option) + " given twice";
      return false;
    }
    const bool takesValue = option == "--record" || option == "--replay" || option == "--window" ||
                            option == "--scale" || option == "--volume" || option == "--display" ||
                            option == "--invite" || option == "--join" || option == "--ca-file";
    const bool known = takesValue || option == "--help" || option == "--version" ||
                       option == "--fullscreen" || option == "--mute" || option == "--sound";
    if (!known) {
      error = "unknown option " + hosts::printable(option) + " (korvelan --help lists them)";
      return false;
    }
    // From here on the option is one of the names listed above, so messages can show it without
    // hosts::printable; the value still needs it.
    if (joined && !takesValue) {
      error = option + " takes no value";
      return false;
    }
    if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--fullscreen") {
      options.fullscreen = true;
    } else if (option == "--mute" || option == "--sound") {
      // Both names go into the set before this test, so whichever of the two comes second finds
      // the other.
      if (given.count(option == "--mute" ? "--sound" : "--mute") != 0) {
        error = "--mute and --sound ask for opposite things; give one";
        return false;
      }
      options.sound = option == "--mute" ? SoundMode::off : SoundMode::on;
    } else {
      // Keeps argv[++i] below within the arguments. The next word is taken whatever it looks like:
      // "--record --mute" records to a file named "--mute".
      if (!joined && i + 1 >= argc) {
        error = option + " needs a value (korvelan --help lists them)";
        return false;
      }
      const std::string value = joined ? joinedValue : argv[++i];
      const std::string bad = option + " takes ";
      const std::string quoted = ", not '" + hosts::printable(value) + "'";
      if (option == "--invite") {
        if (!hosts::parseOnlineServer(value, options.inviteServer, error)) return false;
        options.invite = true;
      } else if (option == "--join") {
        if (!hosts::parseOnlineLink(value, options.joinLink, error)) return false;
        options.join = true;
      } else if (option == "--ca-file") {
        if (value.empty()) {
          error = option + " needs a file";
          return false;
        }
        options.caFile = value;
      } else if (option == "--record" || option == "--replay") {
        // An empty path stands for an option that was not given, as the clash tests after the loop
        // read it, so an empty value cannot be let through.
        if (value.empty()) {
          error = option + " needs a file";
          return false;
        }
        (option == "--record" ? options.recordPath : options.replayPath) = value;
      } else if (option == "--window") {
        if (!parseWindowSize(value, options.windowWidth, options.windowHeight)) {
          error = bad + "WIDTHxHEIGHT from " + std::to_string(MIN_WINDOW_WIDTH) + "x" +
                  std::to_string(MIN_WINDOW_HEIGHT) + " to " + std::to_string(MAX_WINDOW_SIDE) +
                  "x" + std::to_string(MAX_WINDOW_SIDE) + quoted;
          return false;
        }
      } else if (option == "--scale") {
        if (value != "sharp" && value != "integer") {
          error = bad + "sharp or integer" + quoted;
          return false;
        }
        options.scale = value == "sharp" ? ScaleMode::sharp : ScaleMode::integer;
      } else if (option == "--volume") {
        if (!hosts::parseDecimal(value, 0, 100, options.volume)) {
          error = bad + "a number from 0 to 100" + quoted;
          return false;
        }
      } else {
        // Only --display is left for this branch; a new option with a value must get its own
        // branch before it.
        if (value != "c" && value != "e" && value != "v") {
          error = bad + "c, e or v" + quoted;
          return false;
        }
        options.display = value[0];
      }
    }
  }
  // A game online is one live game: not a replay, and only one of them.
  const char* clash = nullptr;
  // A later match replaces an earlier one, so --invite, --join and --replay together are reported
  // as "--join and --replay". --invite with --record is allowed.
  if (options.invite && options.join) clash = "--invite and --join";
  if (options.invite && !options.replayPath.empty()) clash = "--invite and --replay";
  if (options.join && !options.replayPath.empty()) clash = "--join and --replay";
  if (options.join && !options.recordPath.empty()) clash = "--join and --record";
  if (clash != nullptr) {
    error = std::string(clash) + " cannot be given together";
    return false;
  }
  // The clash tests have left at most one of invite and join, so one server decides. With neither,
  // the inner condition is false and --ca-file alone is refused.
  if (!options.caFile.empty() &&
      !(options.invite ? options.inviteServer.tls : options.join && options.joinLink.server.tls)) {
    error =
        "--ca-file is for a server reached through TLS: give it with a wss:// or https:// "
        "--invite or --join";
    return false;
  }
  return true;
}

}  // namespace desktop
