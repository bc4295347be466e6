/*
 * Plays whole games through the real game loop and inspects the globals it leaves behind. A test
 * types all its keys ahead, ending with ESC, so the loop consumes them in order and returns
 * without anyone at the keyboard. Cursor, board, side to move and settings are then compared with
 * the expected values. Since state is reset between tests but not between games of one test,
 * carry-over can be checked too.
 */
#include <string>
#include <vector>

#include "computer/computerTurn.h"
#include "flow/gameLoop.h"
#include "flow/statusPanel.h"
#include "flowFixture.h"
#include "rules/board.h"
#include "rules/boardCheck.h"
#include "screen/renderer.h"
#include "screen/video.h"

namespace {

std::vector<Key> keysOf(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(keyOf(c));
  return keys;
}

// The left operand is taken by value, so appending to it leaves the caller's list unchanged.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class GameLoopTest : public FlowTest {
 protected:
  // The base set-up resets the program state, so it must come before these display settings and
  // the result hook.
  void SetUp() override {
    FlowTest::SetUp();
    displayKind = 1;
    setCellGeometry(BOARD_GEOMETRY);
    announceResult = showResult;
  }

  // One game on the default 8 x 8 board, fed the keys and then ESC.
  void play(const std::vector<Key>& keys) {
    for (const Key& key : keys) type({key});
    type({ESC});
    // A failed assertion here leaves play but not the calling test, whose later checks still run.
    ASSERT_TRUE(returns(playGame));
    EXPECT_EQ(commandCode, 27);
  }

  static int16_t cellAt(int column, int row) { return cells[gridIndex(column, row)]; }
};

TEST_F(GameLoopTest, CursorStepsThatLeaveTheBoardAreRefusedWhole) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int16_t column;
    int16_t row;
  };
  // In "6663" three steps reach column 8; the diagonal would need column 9, so the row stays 5 as
  // well. K and O have the codes 75 and 79, the scan codes of left and down-left, and so move like
  // those keys: 5,5 goes to 5,4, 6,3, 5,3 and 4,4.
  const Case cases[] = {
      {"starts on E5", {}, 5, 5},
      {"up-left from column 1 does not even go up", keysOf("44447"), 1, 5},
      {"up stops at row 1", keysOf("88888"), 5, 1},
      {"down-right stops in the corner", keysOf("3333"), 8, 8},
      {"down-right at the right edge does not slide down", keysOf("6663"), 8, 5},
      {"cursor keys and their letters", {Key{0, 72}, Key{0, 73}, keyOf('K'), keyOf('O')}, 4, 4},
      {"5, 0, SPACE and an unknown key do nothing", keysOf("50 z"), 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(c.keys);
    EXPECT_EQ(cursorColumn, c.column);
    EXPECT_EQ(cursorRow, c.row);
  }
}

TEST_F(GameLoopTest, EnterPlacesOnlyALegalMoveAndThenHandsOverTheTurn) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int column;
    int row;
    bool placed;
  };
  // Two-player mode, so that no computer reply follows.
  const Case cases[] = {
      {"E5 is taken", {F5, CR}, 5, 5, false},
      {"A1 touches no stone", std::vector<Key>{F5} + keysOf("7777") + std::vector<Key>{CR}, 1, 1,
       false},
      {"E6 touches both colours", std::vector<Key>{F5} + keysOf("2") + std::vector<Key>{CR}, 5, 6,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lays out the opening position so that the value noted next is what a refused move must leave
    // in the cell.
    setUpBoard();
    const int16_t before = cellAt(c.column, c.row);
    play(c.keys);
    EXPECT_EQ(cellAt(c.column, c.row), c.placed ? WHITE : before);
    EXPECT_EQ(sideToMove, c.placed ? BLACK : WHITE);
  }
}

TEST_F(GameLoopTest, ALegalPlacementIsAnsweredByTheComputer) {
  play(keysOf("2") + std::vector<Key>{CR});
  EXPECT_EQ(sideToMove, WHITE) << "the player is to move again";
  EXPECT_EQ(cellAt(cursorColumn, cursorRow), BLACK) << "the cursor stands on the computer's stone";
  // The cursor must have left E6, where the player's own stone went.
  EXPECT_FALSE(cursorColumn == 5 && cursorRow == 6);
}

// What a checking run sees: the board after each set-up and move played.
std::vector<std::string> boardsSeen;

void noteBoard() {
  // A null result means a sound board; otherwise the fault text goes into the list and shows up in
  // the failed comparison.
  const char* fault = checkBoard();
  boardsSeen.push_back(fault != nullptr ? fault : "sound, " + std::to_string(sideToMove));
}

TEST_F(GameLoopTest, TheBoardIsHandedToTheCheckAfterTheSetUpAndEveryMovePlayed) {
  boardChangeHook = noteBoard;
  // An illegal placement on A1, then E6 and the computer's reply.
  play(keysOf("7777") + std::vector<Key>{CR} + keysOf("3333") + keysOf("2") + std::vector<Key>{CR});
  // The hook is a global and would go on firing in later tests.
  boardChangeHook = nullptr;
  // The side to move is the mover's: the turn passes after the check.
  EXPECT_EQ(boardsSeen, (std::vector<std::string>{"sound, 1", "sound, 1", "sound, 2"}));
}

TEST_F(GameLoopTest, DemonstrationPlaysUntilAKeyThatThenDoesNothingElse) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int16_t sideToMove;
  };
  // Each key waits in the buffer, so the demonstration makes one move per key
  // pass before it: "a" starts it (and restarts it), "z" ends it.
  const Case cases[] = {
      {"a, then z", keysOf("az"), BLACK},
      {"F3, then a again, then z", std::vector<Key>{Key{0, 61}} + keysOf("az"), WHITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(c.keys);
    EXPECT_EQ(gameSettings.demoMode, 0);
    EXPECT_EQ(sideToMove, c.sideToMove);
  }
}

TEST_F(GameLoopTest, AKeyThatSwitchesTheCursorOnIsUsedUpWithAChime) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool placed;
  };
  // F9 switches the cursor off; the cursor still moves while it is off.
  const std::vector<Key> offOnE6 = std::vector<Key>{F5, F9} + keysOf("2");
  const Case cases[] = {
      {"the first CR only switches it on", offOnE6 + std::vector<Key>{CR}, false},
      {"the second CR places", offOnE6 + std::vector<Key>{CR, CR}, true},
      {"w switches it on, CR then places", offOnE6 + keysOf("w") + std::vector<Key>{CR}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the log makes any later event belong to this case.
    host.speakerEvents.clear();
    play(c.keys);
    EXPECT_EQ(gameSettings.cursorEnabled, 1);
    EXPECT_FALSE(host.speakerEvents.empty()) << "the chime";
    EXPECT_EQ(cellAt(5, 6) == WHITE, c.placed);
  }
}

TEST_F(GameLoopTest, PlayLevelCarriesOverToTheNextGameButTwoPlayerModeDoesNot) {
  play({F5, keyOf('i')});
  EXPECT_EQ(gameSettings.iqLevel, 1);
  EXPECT_EQ(gameSettings.twoPlayerMode, 1);
  play({});
  EXPECT_EQ(gameSettings.iqLevel, 1);
  EXPECT_EQ(gameSettings.twoPlayerMode, 0);
  // The level rises from the carried-over 1 to 2.
  play({F4});
  EXPECT_EQ(gameSettings.iqLevel, 2);
}

}  // namespace
