/*
 * Draws the status panel and the final verdict on a graphics screen and reads them back, both as
 * text and as the set of colours lit in a row. The fixture sets the globals the panel shows
 * (display kind, board, cursor, side to move), and each test changes a few of them and draws
 * again. Several tests draw more than once on the same screen, because new text has to wipe out
 * the old.
 */
#include <set>

#include "flow/ourTexts.h"
#include "flow/statusPanel.h"
#include "flowFixture.h"
#include "rules/board.h"
#include "rules/moveRule.h"
#include "screen/video.h"

namespace {

// For a row of nothing but spaces find_last_not_of gives npos, and adding 1 wraps it to 0, so the
// result is the empty string.
std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class StatusPanelTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    displayKind = 1;
    enterGraphicsMode();
    setUpBoard();
    cursorColumn = startCursor;
    cursorRow = startCursor;
    sideToMove = WHITE;
  }

  static std::string panelRow(int row) { return trimmed(screenText(row, PANEL_COLUMN, 80)); }

  // The colours lit in the panel part of a text row of the EGA screen (8 x 14 cells).
  static std::set<int> panelColours(int row) {
    static pc::Frame frame;
    pc::renderFrame(frame);
    std::set<int> colours;
    for (int y = (row - 1) * 14; y < row * 14; ++y) {
      for (int x = (PANEL_COLUMN - 1) * 8; x < 640; ++x) {
        // Colour 0 is the background and is left out, so a blank row gives an empty set.
        if (frame.pixels[y * frame.width + x] != 0)
          colours.insert(frame.pixels[y * frame.width + x]);
      }
    }
    return colours;
  }
};

TEST_F(StatusPanelTest, DefaultStartShowsEveryLineInItsColour) {
  drawStatusPanel();
  struct Line {
    int row;
    std::string text;
    std::set<int> colours;
  };
  // Rows 7, 8 and 11 must start blank: the verdict, its ESC line and the two-player notice appear
  // there later.
  const Line lines[] = {
      {1, "K O R V E L A N", {11}},
      {3, PANEL_CREDIT, {5}},
      {5, "", {}},
      {7, "", {}},
      {8, "", {}},
      {10, "Cursor:E5", {14}},
      {11, "", {}},
      {12, "IQ:2 (F4 key)", {14}},
      {14, "# White:4", {10}},
      {16, "# Black:4", {10}},
      {18, "White move.", {15}},
      {22, "F1  for SHOW.", {10}},
      {23, "F10 for HELP.", {10}},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.row);
    EXPECT_EQ(panelRow(line.row), line.text);
    EXPECT_EQ(panelColours(line.row), line.colours);
  }
  EXPECT_EQ(textColour, 14) << "the computer's reports follow in yellow";
}

TEST_F(StatusPanelTest, TwoPlayerNoticeComesAndGoesAndSideToMoveIsNamed) {
  gameSettings.twoPlayerMode = 1;
  sideToMove = BLACK;
  drawStatusPanel();
  EXPECT_EQ(panelRow(11), "Two Players!");
  EXPECT_EQ(panelColours(11), std::set<int>{12});
  EXPECT_EQ(panelRow(18), "Black move.");
  gameSettings.twoPlayerMode = 0;
  // Drawing again with the mode off must blank row 11, not just leave it alone.
  drawStatusPanel();
  EXPECT_EQ(panelRow(11), "");
}

TEST_F(StatusPanelTest, ShorterValuesLeaveNoTraceOfLongerOnes) {
  // A row of ten columns takes 12 cells, with a ring square at each end, so the stride changes
  // along with the board size, before the board is set up.
  gameSettings.boardColumns = gameSettings.boardRows = 10;
  rowStride = 12;
  setUpBoard();
  cursorColumn = 5;
  cursorRow = 10;
  drawStatusPanel();
  EXPECT_EQ(panelRow(10), "Cursor:E10");
  // E9 is one character shorter than E10; if the old last digit stayed, the row would read E90.
  cursorRow = 9;
  drawStatusPanel();
  EXPECT_EQ(panelRow(10), "Cursor:E9");
}

TEST_F(StatusPanelTest, VerdictFollowsThePointsAndCoversTheOneBefore) {
  drawStatusPanel();
  struct Case {
    int16_t white;
    int16_t black;
    const char* verdict;
  };
  // One after another on the same screen, as a game repeats its verdict.
  const Case cases[] = {{10, 3, "White wins!"}, {3, 10, "Black wins!"}, {7, 7, "Its a draw!"}};
  // All three verdicts are 11 characters long, so each new one lies exactly over the last, and
  // leftover pixels would spoil the text read back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    whiteScore = c.white;
    blackScore = c.black;
    showResult();
    EXPECT_EQ(panelRow(7), c.verdict);
    EXPECT_EQ(panelRow(8), "Hit ESC..");
    EXPECT_EQ(panelColours(7), std::set<int>{12});
    EXPECT_EQ(panelColours(8), std::set<int>{12});
    EXPECT_EQ(textColour, 12);
  }
}

}  // namespace
