// korvelan: the game in a window on the desktop, with sound, keyboard and mouse.
// The program starts at main on every system, not at SDL's replacement of it.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "flow/programFlow.h"
#include "hosts/sdl/desktopHost.h"
#include "hosts/sdl/desktopOnline.h"
#include "hosts/sdl/desktopOptions.h"
#include "hosts/sdl/desktopPlaces.h"
#include "hosts/sdl/desktopSettings.h"
#include "hosts/sdl/desktopWindow.h"
#include "hosts/sdl/speakerOutput.h"
#include "hosts/sdl/stopSignals.h"
#include "hosts/shared/files.h"
#include "hosts/shared/pcKeyboard.h"
#include "hosts/shared/programStart.h"
#include "hosts/shared/realClock.h"
#include "hosts/shared/script.h"
#include "hosts/shared/sessionRecorder.h"
#include "pc/host.h"
#include "version.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "korvelan: %s\n", message.c_str());
  return 1;
}

// A recording may come from anyone: it is read as the untrusted file it is.
bool readReplay(const std::string& path, hosts::Script& script, std::string& error) {
  std::string text;
  if (!hosts::readWholeFile(path, hosts::MAX_INPUT_FILE_BYTES, text, error)) return false;
  hosts::ScriptError scriptError;
  if (!hosts::parseScript(text, script, scriptError)) {
    error = hosts::printablePath(path) + ": line " + std::to_string(scriptError.line) + ": " +
            scriptError.message;
    return false;
  }
  return true;
}

// Video drivers that put a picture on a screen; SDL would otherwise fall back
// on ones that show nothing, and a game nobody can see is not a fallback.
bool showsPicture(const char* driver) {
  return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0 ||
         std::strcmp(driver, "KMSDRM") == 0 || std::strcmp(driver, "windows") == 0;
}

// The drivers are tried in SDL's order, each only where its display is named,
// so that a missing one stays quiet.
bool startVideo() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (showsPicture(SDL_GetCurrentVideoDriver())) return true;
    SDL_SetError("video driver %s shows nothing", SDL_GetCurrentVideoDriver());
    return false;
  }
  SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!showsPicture(driver)) continue;
    if (std::strcmp(driver, "x11") == 0 && std::getenv("DISPLAY") == nullptr) continue;
    if (std::strcmp(driver, "wayland") == 0 && std::getenv("WAYLAND_DISPLAY") == nullptr) continue;
    if (std::strcmp(driver, "KMSDRM") == 0 && access("/dev/dri", F_OK) != 0) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

// Lines of the settings file named on standard error; a file with more is
// not one a player wrote.
constexpr size_t MAX_NAMED_PROBLEMS = 5;

// The remembered settings with this run's options over them. `mayWriteFile` goes
// false for a file that cannot be read: what it holds is not written over.
desktop::Settings settingsFor(const desktop::Options& options, const std::string& path,
                              bool& mayWriteFile) {
  desktop::Settings settings;
  std::string error;
  std::vector<std::string> problems;
  mayWriteFile = true;
  if (!path.empty() && !desktop::loadSettings(path, settings, problems, error)) {
    std::fprintf(stderr,
                 "korvelan: %s; the settings are the defaults, and the file is left as it is\n",
                 error.c_str());
    settings = desktop::Settings{};
    mayWriteFile = false;
  }
  for (size_t i = 0; i < problems.size() && i < MAX_NAMED_PROBLEMS; ++i) {
    std::fprintf(stderr, "korvelan: %s: %s; it is skipped, and kept in the file\n",
                 hosts::printablePath(path).c_str(), problems[i].c_str());
  }
  if (problems.size() > MAX_NAMED_PROBLEMS) {
    std::fprintf(stderr, "korvelan: %s: %zu more lines are not settings\n",
                 hosts::printablePath(path).c_str(), problems.size() - MAX_NAMED_PROBLEMS);
  }
  if (options.windowWidth > 0) {
    settings.windowWidth = options.windowWidth;
    settings.windowHeight = options.windowHeight;
    settings.fullscreen = false;
  }
  if (options.fullscreen) settings.fullscreen = true;
  if (options.scale != desktop::ScaleMode::unset) {
    settings.integerScale = options.scale == desktop::ScaleMode::integer;
  }
  if (options.volume >= 0) settings.volume = options.volume;
  if (options.sound != desktop::SoundMode::unset) {
    settings.muted = options.sound == desktop::SoundMode::off;
  }
  return settings;
}

// State checks go out in a hosted session's stream at least this often.
constexpr int64_t ONLINE_CHECK_INTERVAL = 3000 * hosts::CLOCKS_PER_MILLISECOND;

// A hosted session not asked to be kept is still recorded, for the stream,
// under a name of its own in the temporary folder; the recorder creates its
// file anew and follows no link, so a name taken there already is refused.
std::string onlineRecordingPath() {
  std::error_code fault;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(fault);
  std::random_device random;
  const std::string name = "korvelan-online-" + std::to_string(random()) + std::to_string(random());
  return ((fault ? std::filesystem::path(".") : folder) / name).string();
}

}  // namespace

int main(int argc, char** argv) {
  hosts::useStartingConsole();
  SDL_SetMainReady();
  std::vector<std::string> arguments = hosts::programArguments(argc, argv);
  std::vector<char*> words;
  for (std::string& argument : arguments) words.push_back(argument.data());
  words.push_back(nullptr);
  desktop::Options options;
  std::string optionError;
  if (!desktop::parseOptions(static_cast<int>(arguments.size()), words.data(), options,
                             optionError))
    return fail(optionError);
  if (options.help) {
    std::fputs(desktop::USAGE, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("korvelan %s\n", KORVELAN_VERSION);
    return 0;
  }
  const std::string& recordPath = options.recordPath;
  const std::string& replayPath = options.replayPath;
  const std::string settingsPath = desktop::settingsPath();
  bool mayWriteSettings = true;
  desktop::Settings settings = settingsFor(options, settingsPath, mayWriteSettings);
  pc::MachineConfig config;
  config.timeOfDayClocks = hosts::localTimeOfDayClocks();
  hosts::Script replay;
  if (!replayPath.empty()) {
    std::string error;
    if (!readReplay(replayPath, replay, error)) return fail(error);
    const hosts::PowerOn& header = replay.powerOn;
    if (header.timeOfDayClocks >= 0) config.timeOfDayClocks = header.timeOfDayClocks;
    if (header.retrace != hosts::OnOff::Unset)
      config.retracePresent = header.retrace == hosts::OnOff::On;
    if (header.mouse != hosts::OnOff::Unset) config.mousePresent = header.mouse == hosts::OnOff::On;
  }
  // The room is opened or joined before any window: a server that is not
  // there or will not have the room is said on the command line.
  desktop::Online online;
  if (options.join) {
    std::string error;
    if (!online.join(options.joinLink, options.caFile, config, error)) return fail(error);
    std::printf("korvelan: %s\n", online.seat() == hosts::Seat::Black
                                      ? "you play Black; the host plays White"
                                      : "you watch the game");
    std::fflush(stdout);
  }
  desktop::DesktopHost host;
  if (options.join) host.online = &online;
  host.picturesFolder = desktop::picturesFolder();
  if (!replayPath.empty()) {
    hosts::ScriptError error;
    if (!host.replay(replay, error))
      return fail(hosts::printablePath(replayPath) + ": line " + std::to_string(error.line) + ": " +
                  error.message);
    host.replayName = hosts::printablePath(replayPath);
  }
  std::string onlinePath;  // the stream's recording when none was asked for
  hosts::SessionRecorder recorder;
  if (options.invite) {
    std::string error;
    if (!online.host(options.inviteServer, options.caFile, error)) return fail(error);
    if (recordPath.empty()) onlinePath = onlineRecordingPath();
    std::printf("korvelan: the player link, for your opponent: %s\n", online.playerLink().c_str());
    std::printf("korvelan: the watch link, for anyone: %s\n", online.watchLink().c_str());
    std::fflush(stdout);
    recorder.streamLine = [&online](const std::string& line) { online.streamLine(line); };
    recorder.checkInterval = ONLINE_CHECK_INTERVAL;
    host.online = &online;
  }
  // A recording that cannot be written is refused before any window opens.
  const std::string recordingPath = onlinePath.empty() ? recordPath : onlinePath;
  if (!recordingPath.empty()) {
    std::string error;
    if (!recorder.open(recordingPath, config, error)) return fail(error);
    host.recorder = &recorder;
  }
  // SDL would turn SIGINT and SIGTERM into a closed window but leave SIGHUP
  // to kill the program: all three are the program's own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  desktop::catchStopSignals();
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !startVideo()) {
    std::fprintf(stderr, "korvelan: no display to open a window on (%s)\n", SDL_GetError());
    recorder.discard();
    SDL_Quit();
    return 1;
  }
  desktop::WindowSetup setup;
  setup.width = settings.windowWidth;
  setup.height = settings.windowHeight;
  setup.fullscreen = settings.fullscreen;
  setup.integerScale = settings.integerScale;
  // Not larger than the desktop, whether asked for now or remembered from
  // another desktop, and so never remembered larger either.
  if (setup.width > 0 && desktop::fitToDesktop(setup.width, setup.height) &&
      options.windowWidth > 0) {
    std::fprintf(stderr,
                 "korvelan: --window %dx%d is larger than the desktop; the window is %dx%d\n",
                 options.windowWidth, options.windowHeight, setup.width, setup.height);
  }
  if (!desktop::openWindow(setup)) {
    std::fprintf(stderr, "korvelan: cannot open a window (%s)\n", SDL_GetError());
    recorder.discard();
    desktop::closeWindow();
    SDL_Quit();
    return 1;
  }
  // The machine's time starts with the window shown and the sound ready; the
  // sound's time line hangs on the real clock, which starts with the machine.
  desktop::openSpeakerOutput();
  desktop::setMuted(settings.muted);
  SDL_StartTextInput();
  pc::powerOn(host, config);
  host.start();
  if (options.join) online.start(host);
  desktop::startSpeakerOutput(settings.volume);
  if (options.display != 0) {
    // Typed ahead, as a player who knows the question would.
    bool shifted = false;
    host.enterKey(static_cast<uint8_t>(options.display),
                  hosts::pcScanCode(hosts::usageOfUsCharacter(options.display, shifted)));
  }
  try {
    runProgram();
  } catch (const pc::PowerOff&) {
    // The window was closed or a signal asked the program to stop: the machine is off.
  }
  int status = 0;
  // The stream ends with the game here; the recording's own end follows.
  if (online.hosting()) {
    recorder.streamLine = nullptr;
    online.endStream(pc::now());
  }
  if (recorder.active() && !onlinePath.empty()) {
    // The stream's end goes out; the recording was only for the stream.
    std::string error;
    recorder.finish(pc::now(), error);
    std::remove(recordingPath.c_str());
  } else if (recorder.active()) {
    std::string error;
    if (recorder.finish(pc::now(), error)) {
      std::printf("korvelan: the session is recorded in %s\n",
                  hosts::printablePath(recordPath).c_str());
    } else {
      status = fail(error);
    }
  }

  online.close();

  const desktop::WindowSetup now = desktop::windowSetup();
  settings.windowWidth = now.width;
  settings.windowHeight = now.height;
  settings.fullscreen = now.fullscreen;
  settings.muted = desktop::soundMuted();
  std::string error;
  if (!settingsPath.empty() && mayWriteSettings &&
      !desktop::saveSettings(settingsPath, settings, error)) {
    std::fprintf(stderr, "korvelan: the settings are not kept (%s)\n", error.c_str());
  }
  desktop::closeSpeakerOutput();
  desktop::closeWindow();
  SDL_Quit();
  return status;
}
