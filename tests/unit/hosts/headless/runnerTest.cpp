#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/runner.h"
#include "pc/machine.h"
#include "rules/board.h"
#include "rules/boardCheck.h"
#include "rules/random.h"

namespace headless {
namespace {

using hosts::parseScript;
using hosts::ScriptError;

// A script run on a freshly switched-on machine until it powers off, with the
// `state` lines caught and the dumps in a folder of their own.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory =
        std::filesystem::temp_directory_path() /
        ("korvelan-runner-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    // A file of the test's own: Windows' tmpfile writes to the drive's root,
    // which an ordinary user may not write to.
    openStateFile();
    outputs.directory = directory.string();
  }
  void TearDown() override {
    if (stateFile != nullptr) std::fclose(stateFile);
    std::filesystem::remove_all(directory);
    static VirtualHost parked;
    pc::powerOn(parked, {});
  }

  void openStateFile() {
    stateFile = std::fopen((directory / "state.jsonl").string().c_str(), "w+b");
    ASSERT_NE(stateFile, nullptr);
    outputs.stateOut = stateFile;
  }

  // Runs `text` with requests of `step` clocks; returns the clock it powered off at.
  int64_t run(const char* text, int64_t step = 1000) {
    Script& script = scripts.emplace_back();
    ScriptError error;
    EXPECT_TRUE(parseScript(text, script, error)) << error.line << ": " << error.message;
    VirtualHost& host = hosts.emplace_back();
    scheduleScript(host, script, outputs);
    pc::powerOn(host, {});
    try {
      for (int i = 0; i < 10000000; ++i) host.request(step);
    } catch (const pc::PowerOff&) {
      host.powerOffAt = INT64_MAX;  // the machine stays usable for the checks
      return pc::now();
    }
    ADD_FAILURE() << "never powered off";
    return -1;
  }

  std::string stateText() {
    std::fflush(stateFile);
    std::rewind(stateFile);
    std::string text;
    for (int c = std::fgetc(stateFile); c != EOF; c = std::fgetc(stateFile))
      text += static_cast<char>(c);
    return text;
  }

  std::filesystem::path directory;
  FILE* stateFile = nullptr;
  RunOutputs outputs;
  // The actions hold on to their steps, and the machine to its host, after a run.
  std::list<Script> scripts;
  std::list<VirtualHost> hosts;
};

// What DOS function 06h hands the program: the character, or 0 then the scan code.
std::vector<int> readKeys() {
  std::vector<int> codes;
  for (;;) {
    pc::regs.ax = 0x0600;
    pc::regs.dx = 0x00FF;
    pc::interrupt(0x21);
    const int code = pc::lowByte(pc::regs.ax);
    if (code == 0) {
      pc::regs.ax = 0x0600;
      pc::regs.dx = 0x00FF;
      pc::interrupt(0x21);
      const int scan = pc::lowByte(pc::regs.ax);
      if (scan == 0) return codes;
      codes.push_back(0);
      codes.push_back(scan);
    } else {
      codes.push_back(code);
    }
  }
}

TEST_F(RunnerTest, KeysReachTheMachineAndTheRunEndsAfterTheLastLine) {
  const int64_t off =
      run("10 key a Shift-F3 Ctrl-C\n"
          "+5 type ok\n");
  EXPECT_GE(off, 15 * pc::CLOCK_HZ / 1000);
  EXPECT_LT(off, 15 * pc::CLOCK_HZ / 1000 + 1000);
  EXPECT_EQ(readKeys(), (std::vector<int>{'a', 0, 86, 3, 'o', 'k'}));
}

TEST_F(RunnerTest, EndSwitchesOffAtItsTime) {
  const int64_t off = run("20 end\n");
  EXPECT_GE(off, 20 * pc::CLOCK_HZ / 1000);
  EXPECT_LT(off, 20 * pc::CLOCK_HZ / 1000 + 1000);
}

TEST_F(RunnerTest, StateLinesCarryTheMachineAndTheGame) {
  resetRandom();
  run("# nothing happens before\n1000 state\n");
  const std::string text = stateText();
  EXPECT_EQ(text.substr(0, 15), "{\"timeMs\":1000.") << text;
  EXPECT_NE(text.find(",\"videoMode\":3,\"randomDraws\":0,\"speakerEvents\":0,\"displayKind\":"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 3), "]}\n") << text;
}

// A recording's end check: met, it says nothing; missed, it names the first
// field that differs and stops the run there.
TEST_F(RunnerTest, ChecksCompareTheStateWithTheRecordedOne) {
  resetRandom();
  run("@1193182 state\n");
  std::string recorded = stateText();
  recorded.pop_back();
  std::fclose(stateFile);
  openStateFile();

  run(("@1193182 check " + recorded + "\n@1193182 end\n").c_str());
  EXPECT_EQ(outputs.failure, "");

  const size_t at = recorded.find("\"videoMode\":3");
  ASSERT_NE(at, std::string::npos);
  std::string other = recorded;
  other.replace(at, 13, "\"videoMode\":6");
  const int64_t off = run(("@1193182 check " + other + "\n@2000000 end\n").c_str());
  EXPECT_EQ(off, 1193182 + 1000 - 1193182 % 1000);
  EXPECT_EQ(outputs.failure,
            "line 1: the program took another course than recorded (videoMode: recorded 6, "
            "now 3)");
}

TEST_F(RunnerTest, DumpsGoToTheOutputFolderAndAFailedOneStopsTheRun) {
  run("0 text screen.txt\n0 vram sub/screen.vram\n0 shot screen.png\n");
  EXPECT_EQ(std::filesystem::file_size(directory / "sub" / "screen.vram"), 4000u);
  EXPECT_GT(std::filesystem::file_size(directory / "screen.png"), 0u);
  std::ifstream text(directory / "screen.txt");
  std::stringstream lines;
  lines << text.rdbuf();
  EXPECT_EQ(lines.str().back(), '\n');
  EXPECT_TRUE(outputs.failure.empty());

  std::filesystem::create_directories(directory / "taken.txt");
  run("0 text taken.txt\n50 state\n");
  const std::string taken = "line 1: cannot write " + (directory / "taken.txt").string() + ": ";
  EXPECT_EQ(outputs.failure.substr(0, taken.size()), taken) << outputs.failure;
  EXPECT_EQ(stateText(), "");
}

TEST_F(RunnerTest, ADumpStaysInsideTheOutputFolderThoughALinkAppearsAfterTheCheck) {
#ifdef _WIN32
  GTEST_SKIP() << "an ordinary Windows user can make no symbolic link";
#endif
  Script script;
  ScriptError error;
  ASSERT_TRUE(parseScript("0 text sub/a.txt\n", script, error));
  std::string problem;
  EXPECT_TRUE(prepareOutputs(script, outputs, problem)) << problem;

  // Between the check before the run and the dump, the folder on its way
  // becomes a link to somewhere else: the dump is refused all the same.
  const std::filesystem::path elsewhere = directory.string() + "-elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, directory / "sub");
  EXPECT_FALSE(prepareOutputs(script, outputs, problem));
  EXPECT_EQ(problem, "line 1: cannot write " + (directory / "sub" / "a.txt").string() +
                         ": it leads through the symbolic link sub");
  run("0 text sub/a.txt\n");
  EXPECT_EQ(outputs.failure, "line 1: cannot write " + (directory / "sub" / "a.txt").string() +
                                 ": it leads through the symbolic link sub");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  std::filesystem::remove_all(elsewhere);
}

TEST_F(RunnerTest, ABoardFaultStopsACheckedRunAndSaysWhatAndWhen) {
  run("@1000 end\n");
  checkBoardDuringRun(&outputs);
  setUpBoard();
  sideToMove = WHITE;
  boardChanged();
  EXPECT_EQ(outputs.failure, "");
  cells[gridIndex(0, 3)] = EMPTY;
  EXPECT_THROW(boardChanged(), pc::PowerOff);
  checkBoardDuringRun(nullptr);
  EXPECT_EQ(outputs.failure,
            "board fault at 0.838 ms: ring square not BLOCKED at column 0, row 3: 0");
  boardChanged();  // no longer checked
  resetBoardState();
}

TEST(SpeakerLog, OneLinePerEventInMilliseconds) {
  EXPECT_EQ(speakerLogLine({0, 1331, true}), "0.000 1331 on");
  EXPECT_EQ(speakerLogLine({pc::CLOCK_HZ * 3 / 2, 65535, false}), "1500.000 65535 off");
  EXPECT_EQ(speakerLogLine({1, 0, true}), "0.001 0 on");
}

}  // namespace
}  // namespace headless
