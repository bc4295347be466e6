// The computer's search against the plain one it replaced, which looks at
// every reply after every candidate: on random positions of every size,
// pattern, threshold and square value, at both play levels and for both
// sides, both must choose the same move with the same score, draw the same
// random values, print the same reports and leave the same board.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "computer/moveChoice.h"
#include "pc/machine.h"
#include "unit/computer/computerFixture.h"

namespace {

// Every character the program prints through the video BIOS, in order.
class PrintRecordingHost : public headless::VirtualHost {
 public:
  void request(int64_t clocks) override {
    if (pc::highByte(pc::regs.ax) == 0x0E) printed += static_cast<char>(pc::lowByte(pc::regs.ax));
    VirtualHost::request(clocks);
  }
  std::string printed;
};

// What the search looked like before it kept the start position's replies:
// the reference the tests hold it to.
struct PlainSearch {
  bool sawNoReply = false;

  int16_t bestReply(int16_t column, int16_t row) {
    const int centre = gridIndex(column, row);
    for (int r = -1; r <= 1; ++r) {
      for (int c = -1; c <= 1; ++c)
        savedCells[centre + r * rowStride + c] = cells[centre + r * rowStride + c];
    }
    tryMove(column, row, sideToMove, COMMIT);
    const auto opponent = static_cast<int16_t>(3 - sideToMove);
    int16_t best = NO_SCORE;
    for (int16_t r = 1; r <= gameSettings.boardRows; ++r) {
      for (int16_t c = 1; c <= gameSettings.boardColumns; ++c) {
        if (tryMove(c, r, opponent, PROBE) == 1 && moveGain > best) best = moveGain;
      }
    }
    for (int r = -1; r <= 1; ++r) {
      for (int c = -1; c <= 1; ++c)
        cells[centre + r * rowStride + c] = savedCells[centre + r * rowStride + c];
    }
    sawNoReply = sawNoReply || best == NO_SCORE;
    return best;
  }

  void choose() {
    bestColumn = 0;
    bestRow = 0;
    bestScore = NO_SCORE;
    for (int16_t row = 1; row <= gameSettings.boardRows; ++row) {
      for (int16_t column = 1; column <= gameSettings.boardColumns; ++column) {
        if (tryMove(column, row, sideToMove, PROBE) == 0) continue;
        int score = 2 * moveGain + (nextRandom() & 1);
        if (gameSettings.iqLevel == 2) score -= 2 * bestReply(column, row);
        const auto wrapped = static_cast<int16_t>(score);
        if (wrapped > bestScore) {
          bestColumn = column;
          bestRow = row;
          bestScore = wrapped;
          showThinking(column, row, wrapped);
        }
      }
    }
  }
};

// A random position: settings across their ranges, then every square that
// is not blocked filled at a random density.
void setUpRandomPosition(std::mt19937& rng) {
  auto pick = [&rng](int low, int high) {
    return static_cast<int16_t>(std::uniform_int_distribution<int>(low, high)(rng));
  };
  gameSettings = GameSettings{};
  const int16_t size = pick(4, 19);
  gameSettings.boardColumns = size;
  gameSettings.boardRows = size;
  gameSettings.pattern = pick(0, 4);
  gameSettings.opponentFlipThreshold = pick(1, 9);
  gameSettings.emptyFlipThreshold = pick(1, 9);
  gameSettings.selfFlipThreshold = pick(1, 9);
  gameSettings.edgeValue = pick(1, 9);
  gameSettings.cornerValue = pick(1, 9);
  gameSettings.iqLevel = pick(1, 2);
  rowStride = static_cast<int16_t>(size + 2);
  setUpBoard();
  const int emptyPercent = pick(2, 90);
  for (int r = 1; r <= size; ++r) {
    for (int c = 1; c <= size; ++c) {
      int16_t& cell = cells[gridIndex(c, r)];
      if (cell == BLOCKED) continue;
      cell = pick(1, 100) <= emptyPercent ? EMPTY : pick(WHITE, BLACK);
    }
  }
  sideToMove = pick(WHITE, BLACK);
  randomSeed = static_cast<uint32_t>(rng());
}

struct Outcome {
  int16_t column;
  int16_t row;
  int16_t score;
  uint32_t seed;
  uint32_t draws;
  int16_t side;
  std::string printed;
  int16_t board[GRID_SIZE];
};

using SearchPropertyTest = ComputerTest;

TEST_F(SearchPropertyTest, ChoosesAsThePlainSearchDoesOnRandomPositions) {
  PrintRecordingHost recorder;
  pc::powerOn(recorder, pc::MachineConfig{});
  enterGraphicsMode();
  selectTextColour(14);

  auto run = [&recorder](Outcome& outcome, auto search) {
    recorder.printed.clear();
    const uint32_t drawsBefore = randomDraws;
    search();
    outcome.column = bestColumn;
    outcome.row = bestRow;
    outcome.score = bestScore;
    outcome.seed = randomSeed;
    outcome.draws = randomDraws - drawsBefore;
    outcome.side = sideToMove;
    outcome.printed = recorder.printed;
    std::memcpy(outcome.board, cells, sizeof cells);
  };

  std::mt19937 rng(13);
  PlainSearch plain;
  int noMoveCases = 0;
  for (int round = 0; round < 3000; ++round) {
    setUpRandomPosition(rng);
    SCOPED_TRACE(testing::Message()
                 << "position " << round << ", size " << gameSettings.boardColumns << ", level "
                 << gameSettings.iqLevel);
    int16_t start[GRID_SIZE];
    std::memcpy(start, cells, sizeof cells);
    const uint32_t seed = randomSeed;
    const int16_t side = sideToMove;

    static Outcome expected;
    static Outcome actual;
    run(expected, [&plain] { plain.choose(); });
    std::memcpy(cells, start, sizeof cells);
    randomSeed = seed;
    sideToMove = side;
    run(actual, [] { chooseComputerMove(); });

    ASSERT_EQ(actual.column, expected.column);
    ASSERT_EQ(actual.row, expected.row);
    ASSERT_EQ(actual.score, expected.score);
    ASSERT_EQ(actual.seed, expected.seed);
    ASSERT_EQ(actual.draws, expected.draws);
    ASSERT_EQ(actual.side, expected.side);
    ASSERT_EQ(actual.printed, expected.printed);
    ASSERT_EQ(std::memcmp(actual.board, expected.board, sizeof start), 0);
    ASSERT_EQ(std::memcmp(actual.board, start, sizeof start), 0);
    if (expected.column == 0) ++noMoveCases;
  }
  // The table reaches the rare cases too: a side without a move, and a
  // candidate that leaves the opponent no reply (the 16-bit wrap).
  EXPECT_GT(noMoveCases, 0);
  EXPECT_TRUE(plain.sawNoReply);
}

}  // namespace
