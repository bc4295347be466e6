#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/moveChoice.h"
#include "hosts/shared/narrator.h"
#include "rules/board.h"
#include "rules/moveRule.h"

namespace {

using Said = std::vector<std::string>;

// A 4 x 4 game with the cursor on C3 and White to move.
class NarratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetBoardState();
    gameSettings.boardColumns = 4;
    gameSettings.boardRows = 4;
    setUpBoard();
    cursorColumn = 3;
    cursorRow = 3;
    sideToMove = WHITE;
    bestColumn = 0;
    bestRow = 0;
    narrator.boardChanged();
    narrator.screenRead(panel());
    narrator.take();
  }
  void TearDown() override { resetBoardState(); }

  // The screen of a game: the board's drawing, and the panel's cursor line.
  static std::string panel(const std::string& verdict = "") {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
      std::string line = "\u2588\u2591\u2588 ";
      if (row == 7) line += verdict;
      if (row == 10) line += "Cursor:C3";
      text += line + "\n";
    }
    return text;
  }

  hosts::Narrator narrator;
};

TEST_F(NarratorTest, TheCursorsSquareAsItMoves) {
  cursorColumn = 4;
  narrator.frameShown();
  cursorColumn = 1;
  cursorRow = 1;
  narrator.frameShown();
  narrator.frameShown();
  EXPECT_EQ(narrator.take(), (Said{"D3, empty, a legal move", "A1, Black"}));
}

TEST_F(NarratorTest, MovesByThePlayerAndByTheComputer) {
  ASSERT_EQ(tryMove(4, 3, WHITE, COMMIT), 1);
  cursorColumn = 4;
  narrator.boardChanged();
  sideToMove = BLACK;
  // The computer's choice is found afresh; the cursor still stands on the
  // player's move through the flash, then goes to the computer's.
  bestColumn = 1;
  bestRow = 2;
  ASSERT_EQ(tryMove(1, 2, BLACK, COMMIT), 1);
  narrator.boardChanged();
  narrator.frameShown();
  cursorColumn = 1;
  cursorRow = 2;
  narrator.frameShown();
  const Said said = narrator.take();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].rfind("White plays D3; ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("; Black to move."), std::string::npos) << said[0];
  EXPECT_EQ(said[1].rfind("The computer plays Black A2; ", 0), 0u) << said[1];
  computeScores();
  EXPECT_NE(said[1].find("White " + std::to_string(whiteScore) + ", Black " +
                         std::to_string(blackScore) + "; White to move."),
            std::string::npos)
      << said[1];
}

// A key pressed during the computer's flash moves the cursor on from the
// computer's move as soon as the turn is over, before a frame has shown it
// there: that step is said, and so is each one after it, back onto the
// computer's square too.
TEST_F(NarratorTest, AKeyPressedDuringTheFlashIsSaidOnceTheTurnIsOver) {
  sideToMove = BLACK;
  bestColumn = 1;
  bestRow = 2;
  ASSERT_EQ(tryMove(1, 2, BLACK, COMMIT), 1);
  narrator.boardChanged();
  narrator.frameShown();
  sideToMove = WHITE;
  cursorColumn = 2;
  cursorRow = 2;
  narrator.frameShown();
  cursorColumn = 1;
  narrator.frameShown();
  const Said said = narrator.take();
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0].rfind("The computer plays Black A2; ", 0), 0u) << said[0];
  EXPECT_EQ(said[1].rfind("B2, ", 0), 0u) << said[1];
  EXPECT_EQ(said[2], "A2, Black");
}

TEST_F(NarratorTest, AVerdictOnceAndNothingFromTheDrawing) {
  std::string blinked = panel("White wins!");
  narrator.screenRead(blinked);
  blinked.replace(0, 3, "\u2591");
  narrator.screenRead(blinked);
  narrator.textSettled();
  const Said said = narrator.take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("White wins! White ", 0), 0u) << said[0];
}

TEST_F(NarratorTest, ATextPageWhenWholeThenOnlyWhatChanged) {
  narrator.screenRead("\u2591 ORDER FORM \u2591\nName:\n");
  narrator.screenRead("\u2591 ORDER FORM - type your name \u2591\nName:\n");
  EXPECT_EQ(narrator.take(), Said{});
  narrator.textSettled();
  narrator.textSettled();
  narrator.screenRead("\u2592 ORDER FORM - type your name \u2592\nName: Ann\n");
  narrator.textSettled();
  EXPECT_EQ(narrator.take(), (Said{"ORDER FORM - type your name\nName:", "Name: Ann"}));
}

TEST_F(NarratorTest, TheBoardRowByRow) {
  narrator.sayBoard();
  const Said said = narrator.take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "The board, 4 by 4, row by row.\n"
            "Row 1: A Black, B to C empty, D White.\n"
            "Row 2: A empty, B White, C Black, D empty.\n"
            "Row 3: A empty, B Black, C White, D empty.\n"
            "Row 4: A White, B to C empty, D Black.\n"
            "White 20, Black 20; White to move; the cursor on C3.");
}

}  // namespace
