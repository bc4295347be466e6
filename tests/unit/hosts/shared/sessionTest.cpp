#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/virtualHost.h"
#include "hosts/shared/session.h"
#include "pc/machine.h"

namespace hosts {
namespace {

constexpr int64_t msClock(int64_t ms) {
  return ms * pc::CLOCK_HZ / 1000;
}

// The key the program would read next through DOS, 0 for none.
int nextKey() {
  pc::regs.ax = 0x0600;
  pc::regs.dx = 0x00FF;
  pc::interrupt(0x21);
  return pc::lowByte(pc::regs.ax);
}

Step keyStep(int line, int64_t clock, char character) {
  Step step;
  step.line = line;
  step.clock = clock;
  step.keys = {KeyCode{static_cast<uint8_t>(character), 0x1E}};
  return step;
}

// A session on a freshly switched-on headless machine, its entered steps
// written down with the machine time they entered at.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn(host, {});
    session.entered = [this](const Step& step) { entered.push_back({step.line, pc::now()}); };
  }
  void TearDown() override {
    static headless::VirtualHost parked;
    pc::powerOn(parked, {});
  }

  struct Entered {
    int line;
    int64_t clock;
    bool operator==(const Entered&) const = default;
  };

  headless::VirtualHost host;
  Session session{host.agenda};
  std::vector<Entered> entered;
};

// A live stream brings its lines while the machine runs: each is played at
// its own time, and the step it came in need not outlive its adding.
TEST_F(SessionTest, StepsAddedWhileTheMachineRunsEnterAtTheirTimes) {
  std::string message;
  ASSERT_TRUE(session.add(keyStep(1, msClock(10), 'a'), message)) << message;
  host.at(msClock(5), [this] {
    std::string refusal;
    Step mouse;
    mouse.line = 2;
    mouse.clock = msClock(20);
    mouse.kind = StepKind::Mouse;
    mouse.mouseX = 320;
    mouse.mouseY = 100;
    mouse.mouseButtons = 1;
    EXPECT_TRUE(session.add(mouse, refusal)) << refusal;
    EXPECT_TRUE(session.add(keyStep(3, msClock(20), 'b'), refusal)) << refusal;
    Step end;
    end.line = 4;
    end.clock = msClock(30);
    end.kind = StepKind::End;
    EXPECT_TRUE(session.add(end, refusal)) << refusal;
  });
  EXPECT_EQ(session.inputsLeft(), 1);
  EXPECT_FALSE(session.ended());

  while (pc::now() < msClock(15)) host.request(1000);
  EXPECT_EQ(session.inputsLeft(), 2);
  EXPECT_EQ(session.lastClock(), msClock(30));
  EXPECT_TRUE(session.ended());
  EXPECT_EQ(nextKey(), 'a');
  EXPECT_EQ(nextKey(), 0);

  while (pc::now() < msClock(25)) host.request(1000);
  EXPECT_EQ(session.inputsLeft(), 0);
  EXPECT_EQ(nextKey(), 'b');
  pc::regs.ax = 3;
  pc::interrupt(0x33);
  EXPECT_EQ(pc::regs.bx, 1);
  EXPECT_EQ(pc::regs.cx, 320);
  EXPECT_EQ(pc::regs.dx, 100);
  // Steps at one time enter in the order they came, each at the first
  // request boundary at or after its time.
  ASSERT_EQ(entered.size(), 3u);
  EXPECT_EQ(entered[0].line, 1);
  EXPECT_GE(entered[0].clock, msClock(10));
  EXPECT_LT(entered[0].clock, msClock(10) + 1000);
  EXPECT_EQ(entered[1], (Entered{2, entered[2].clock}));
  EXPECT_EQ(entered[2].line, 3);
  EXPECT_GE(entered[2].clock, msClock(20));
}

// A window writes no files: a recording with a dump or a `state` is refused
// whole at the line that has it, before anything of it is played.
TEST_F(SessionTest, AHostThatWritesNoFilesRefusesDumpsBeforePlayingAnything) {
  for (const char* line : {"shot a.png", "text a.txt", "vram a.vram", "state"}) {
    Script script;
    ScriptError error;
    ASSERT_TRUE(
        parseScript(std::string("10 key a\n20 ") + line + "\n30 check {}\n", script, error));
    EXPECT_FALSE(session.play(script, error)) << line;
    EXPECT_EQ(error.line, 2) << line;
    EXPECT_EQ(error.message,
              "the window plays keys, mouse and checks; dumps need korvelan-headless");
    EXPECT_EQ(session.inputsLeft(), 0);
    EXPECT_EQ(host.pendingActions(), 0u) << line;
    std::string message;
    EXPECT_FALSE(session.add(script.steps[1], message));
    EXPECT_EQ(message, error.message);
  }
}

}  // namespace
}  // namespace hosts
