/*
 * Types keys into a simulated PC and checks how the display question and the whole program react
 * to them. The keys are queued with type() before the routine starts, returns() then runs it, and
 * the tests read the globals and the screen it left behind. The table cases share those globals,
 * so each one first switches the machine on again and clears what an earlier case could have left.
 */
#include <vector>

#include "devices/input.h"
#include "flow/gameLoop.h"
#include "flow/programFlow.h"
#include "flowFixture.h"
#include "screen/video.h"

namespace {

using ProgramFlowTest = FlowTest;

TEST_F(ProgramFlowTest, DisplayQuestionTakesCEOrVInEitherCaseAndTheirKeyTwins) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int16_t kind;
  };
  // 86 is the character code of V, so the scan code of Shift-F3 picks 2. In the last row seven
  // keys go by before e gives 1.
  const Case cases[] = {
      {"c", {keyOf('c')}, 0},
      {"E", {keyOf('E')}, 1},
      {"v", {keyOf('v')}, 2},
      {"F9 shares its code with C", {F9}, 0},
      {"Shift-F3 shares its code with V", {Key{0, 86}}, 2},
      {"other keys are passed over",
       {keyOf('x'), ESC, CTRL_C, CR, F4, keyOf('d'), keyOf(' '), keyOf('e')},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::powerOn(host, pc::MachineConfig{});
    // -1 is no answer, so a kind left by the case before cannot pass for a new one.
    displayKind = -1;
    for (const Key& key : c.keys) type({key});
    ASSERT_TRUE(returns(askDisplayKind));
    EXPECT_EQ(displayKind, c.kind);
  }
}

TEST_F(ProgramFlowTest, DisplayQuestionWaitsForAnAnswer) {
  // None of these keys answers the question, so only the power-off after 20 machine seconds ends
  // the wait.
  host.powerOffAt = 20 * pc::CLOCK_HZ;
  type({ESC, CTRL_C, keyOf('q')});
  EXPECT_FALSE(returns(askDisplayKind));
}

TEST_F(ProgramFlowTest, EveryWayOutEndsInClearedTextMode) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    uint16_t lastKey;
    int16_t commandCode;
  };
  const Key space = keyOf(' ');
  // A key that ends a game shows up in commandCode, not in lastKey: after Ctrl-C in a game lastKey
  // is still 32, the space before it, and commandCode is 3.
  const Case cases[] = {
      {"Ctrl-C on the menu", {keyOf('e'), CTRL_C}, 3, 0},
      {"Ctrl-C in a game", {keyOf('c'), space, CTRL_C}, 32, 3},
      {"ESC from a game, then Ctrl-C on the menu", {keyOf('v'), space, ESC, CTRL_C}, 3, 27},
      {"ESC on the menu, both adverts, ESC on the form",
       {keyOf('e'), ESC, ESC, space, ESC, space, ESC},
       27,
       0},
      {"\"!\" on the form shows the adverts again",
       {keyOf('e'), ESC, space, space, keyOf('!'), space, space, ESC},
       27,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    pc::powerOn(host, pc::MachineConfig{});
    for (const Key& key : c.keys) type({key});
    ASSERT_TRUE(returns(runProgram));
    EXPECT_EQ(pc::videoMode(), pc::TEXT_MODE);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(screenRow(row).find_first_not_of(' '), std::string::npos) << "row " << row;
    }
    EXPECT_EQ(lastKey, c.lastKey);
    EXPECT_EQ(commandCode, c.commandCode);
  }
}

}  // namespace
