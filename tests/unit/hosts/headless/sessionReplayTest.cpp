#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "flow/programFlow.h"
#include "hosts/headless/runner.h"
#include "hosts/shared/sessionRecorder.h"

namespace headless {
namespace {

constexpr int64_t SECOND = pc::CLOCK_HZ;

// Runs the whole program on `host` until it ends or the host switches the
// machine off; `keepOn` leaves the machine on after the program's end until
// the host switches it off, as korvelan-headless does.
void run(VirtualHost& host, bool keepOn) {
  pc::powerOn(host, {});
  resetProgramState();
  try {
    runProgram();
    while (keepOn) host.idle(INT64_MAX);
  } catch (const pc::PowerOff&) {
  }
}

struct Ending {
  const char* name;
  // Puts the session's last input (and how it stops) on the recording host.
  std::function<void(VirtualHost&, hosts::SessionRecorder&)> last;
};

// A session recorded as a window records it, each input written down once it
// has entered, then replayed headless: the replay meets the end check
// whatever ended the session and however long the machine ran on after the
// last input.
TEST(SessionReplayTest, TheReplayMeetsTheEndCheckOnEveryEnding) {
  const Ending endings[] = {
      // The program's own end: it switches to text mode after the key.
      {"Ctrl-C on the menu",
       [](VirtualHost& host, hosts::SessionRecorder& recorder) {
         host.at(3 * SECOND, [&recorder] {
           pc::pressKey(3, 0x2E);
           recorder.key(pc::now(), {3, 0x2E});
         });
       }},
      // Switched off from outside while the game runs on by itself.
      {"switched off in a demonstration",
       [](VirtualHost& host, hosts::SessionRecorder& recorder) {
         host.at(3 * SECOND, [&recorder] {
           pc::pressKey(' ', 0x39);
           recorder.key(pc::now(), {' ', 0x39});
         });
         host.at(4 * SECOND, [&recorder] {
           pc::pressKey('a', 0x1E);
           recorder.key(pc::now(), {'a', 0x1E});
         });
         host.powerOffAt = 9 * SECOND + 12345;
       }},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("korvelan-session-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".rec");
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    hosts::SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path.string(), {}, error)) << error;
    VirtualHost recording;
    recording.at(SECOND, [&recorder] {
      pc::pressKey('e', 0x12);
      recorder.key(pc::now(), {'e', 0x12});
    });
    recording.at(2 * SECOND, [&recorder] {
      pc::setMouse(320, 175, 0);
      recorder.mouse(pc::now(), 320, 175, 0);
    });
    ending.last(recording, recorder);
    run(recording, false);
    ASSERT_TRUE(recorder.finish(pc::now(), error)) << error;

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    hosts::Script script;
    hosts::ScriptError scriptError;
    ASSERT_TRUE(hosts::parseScript(text.str(), script, scriptError)) << scriptError.message;
    ASSERT_GE(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[script.steps.size() - 2].kind, hosts::StepKind::Check);
    VirtualHost replaying;
    RunOutputs outputs;
    scheduleScript(replaying, script, outputs);
    run(replaying, true);
    EXPECT_EQ(outputs.failure, "") << text.str();
  }
  std::filesystem::remove(path);
  static VirtualHost parked;
  pc::powerOn(parked, {});
}

}  // namespace
}  // namespace headless
