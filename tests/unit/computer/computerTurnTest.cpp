#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "computer/computerTurn.h"
#include "pc/machine.h"
#include "unit/computer/computerFixture.h"

namespace {

// Display frames that begin after `from` and no later than `to`: each retrace
// wait ends at one such beginning.
int64_t framesBegunBetween(int64_t from, int64_t to) {
  int64_t count = 0;
  for (int64_t n = from * pc::FRAMES_PER_SECOND / pc::CLOCK_HZ;
       n * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND <= to; ++n) {
    const int64_t start = n * pc::CLOCK_HZ / pc::FRAMES_PER_SECOND;
    if (start > from) ++count;
  }
  return count;
}

struct Verdict {
  int calls = 0;
  size_t speakerEventsBefore = 0;
  int16_t white = 0;
  int16_t black = 0;
};
Verdict verdict;
headless::VirtualHost* currentHost = nullptr;

void recordVerdict() {
  ++verdict.calls;
  verdict.speakerEventsBefore = currentHost->speakerEvents.size();
  verdict.white = whiteScore;
  verdict.black = blackScore;
}

class ComputerTurnTest : public ComputerTest {
 protected:
  void SetUp() override {
    ComputerTest::SetUp();
    verdict = Verdict{};
    currentHost = &host;
    announceResult = recordVerdict;
  }

  // The speaker divisors of every switch-on, in order.
  std::vector<uint16_t> tonesSwitchedOn() const {
    std::vector<uint16_t> divisors;
    for (const pc::SpeakerEvent& event : host.speakerEvents) {
      if (event.on) divisors.push_back(event.divisor);
    }
    return divisors;
  }
};

TEST_F(ComputerTurnTest, PlaysFlashesReportsAndMovesTheCursor) {
  cursorColumn = 5;
  cursorRow = 5;
  computerTurn();

  // The row shows the chosen square's report with "I move " over its "Hmm... ".
  const std::string move = squareName(bestColumn, bestRow);
  EXPECT_EQ(panelRow(PANEL_REPORT_ROW), "I move " + move + " =  " + std::to_string(bestScore));
  EXPECT_EQ(cursorColumn, bestColumn);
  EXPECT_EQ(cursorRow, bestRow);
  EXPECT_EQ(sideToMove, WHITE);
  EXPECT_EQ(cells[gridIndex(bestColumn, bestRow)], WHITE);
  EXPECT_EQ(verdict.calls, 0);

  EXPECT_EQ(tonesSwitchedOn(), (std::vector<uint16_t>{3802, 3327, 2957, 2662}));
  ASSERT_FALSE(host.speakerEvents.empty());
  // Six retraces a flash from the first tone on, and one for the block redraw.
  EXPECT_EQ(framesBegunBetween(host.speakerEvents.front().clock, pc::now()), 25);

  // What is on the screen is the board as it now stands.
  static uint8_t shown[pc::VIDEO_MEMORY_CAPACITY];
  static uint8_t redrawn[pc::VIDEO_MEMORY_CAPACITY];
  const int size = pc::videoMemory(shown, sizeof shown);
  redrawBoard();
  pc::videoMemory(redrawn, sizeof redrawn);
  EXPECT_EQ(std::memcmp(shown, redrawn, size), 0);
}

TEST_F(ComputerTurnTest, DemonstrationFlashIsSilentWithTheSameWaits) {
  int64_t frames[2] = {};
  for (int16_t demo : {0, 1}) {
    SCOPED_TRACE(demo);
    TearDown();
    host.speakerEvents.clear();
    SetUp();
    gameSettings.demoMode = demo;
    const int64_t start = pc::now();
    computerTurn();
    frames[demo] = framesBegunBetween(start, pc::now());
    EXPECT_EQ(host.speakerEvents.empty(), demo == 1);
    EXPECT_EQ(gameSettings.demoMode, demo);
    EXPECT_EQ(panelRow(PANEL_REPORT_ROW).substr(0, 7), "I move ");
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_GE(frames[1], 25);
}

TEST_F(ComputerTurnTest, NoMoveEndsTheDemonstrationAndAnnouncesTheResult) {
  // Every empty square touches one colour at most.
  boardText::load({"WW#BB...", "WW#BB...", "#####...", "........", "........", "........",
                   "........", "........"});
  redrawBoard();
  sideToMove = BLACK;
  gameSettings.demoMode = 1;
  cursorColumn = 7;
  cursorRow = 2;
  const std::string rowBefore = panelRow(PANEL_REPORT_ROW);

  computerTurn();

  EXPECT_EQ(gameSettings.demoMode, 0);
  EXPECT_EQ(cursorColumn, 7);
  EXPECT_EQ(cursorRow, 2);
  EXPECT_EQ(sideToMove, BLACK);
  EXPECT_EQ(panelRow(PANEL_REPORT_ROW), rowBefore);
  EXPECT_EQ(verdict.calls, 1);
  EXPECT_EQ(verdict.speakerEventsBefore, 0u);
  EXPECT_EQ(verdict.white, 9 + 3 + 3 + 1);
  EXPECT_EQ(verdict.black, 3 + 3 + 1 + 1);
  // The fanfare follows the verdict.
  EXPECT_FALSE(host.speakerEvents.empty());
}

// White at B1 fills the board; the verdict then counts the move just played.
TEST_F(ComputerTurnTest, AMoveThatEndsTheGameIsFollowedByTheVerdict) {
  boardText::load({"B..W", "BWBB", "BBBB", "BBBB"});
  redrawBoard();
  gameSettings.iqLevel = 1;
  computerTurn();
  EXPECT_EQ(squareName(bestColumn, bestRow), "B1");
  EXPECT_EQ(verdict.calls, 1);
  computeScores();
  EXPECT_EQ(verdict.white, whiteScore);
  EXPECT_EQ(verdict.black, blackScore);
  EXPECT_GT(whiteScore, 9 + 1);
  // Four flash tones, then the fanfare.
  const std::vector<uint16_t> tones = tonesSwitchedOn();
  ASSERT_GE(tones.size(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(tones.begin(), tones.begin() + 4),
            (std::vector<uint16_t>{3802, 3327, 2957, 2662}));
  EXPECT_GE(verdict.speakerEventsBefore, 8u);
  EXPECT_GT(host.speakerEvents.size(), verdict.speakerEventsBefore);
}

}  // namespace
