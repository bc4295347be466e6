// How long the computer's turn at level 2 takes on a crowded 19 x 19 board,
// natively and as the page builds it: its choice, its reports, its flashes
// and redrawing go to the virtual PC through a host whose requests and idle
// waits can yield to the browser, so Asyncify sees what it sees in the page. Prints the time of
// one choice in microseconds, in the fastest of many rounds (a shared machine
// only ever slows a round down) and in the median round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "computer/computerTurn.h"
#include "computer/moveChoice.h"
#include "pc/host.h"
#include "rules/board.h"
#include "screen/renderer.h"
#include "screen/video.h"
#include "support/benchBoards.h"

#ifdef KORVELAN_PAGE_YIELD
extern "C" int korvelan_wait(int milliseconds);
#else
extern "C" int korvelan_wait(int) {
  return 0;
}
#endif

namespace {

// Yields only when asked to on the command line (a second argument), which no
// measurement does: the yield is there for the build to see, as the page's is.
bool yields = false;

class TimingHost : public pc::Host {
 public:
  void request(int64_t clocks) override {
    pc::setNow(pc::now() + clocks);
    if (yields) korvelan_wait(0);
  }
  void idle(int64_t clock) override {
    pc::setNow(clock);
    if (yields) korvelan_wait(0);
  }
  void speaker(const pc::SpeakerEvent&) override {}
};

}  // namespace

// searchTiming [ROUNDS]: ROUNDS rounds of 100 turns (101 unless given).
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  yields = argc > 2;
  TimingHost host;
  pc::powerOn(host, pc::MachineConfig{});
  displayKind = 1;
  setUpCrowdedBoard();
  setCellGeometry(BOARD_GEOMETRY);
  enterGraphicsMode();
  redrawBoard();
  gameSettings.iqLevel = 2;
  constexpr int TURNS = 100;
  std::vector<double> microseconds;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < TURNS; ++i) {
      setUpCrowdedBoard();
      computerTurn();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    microseconds.push_back(spent.count() / TURNS);
  }
  std::sort(microseconds.begin(), microseconds.end());
  std::printf("level-2 turn, crowded 19 x 19: fastest %.1f us, median %.1f us (move %c%d)\n",
              microseconds.front(), microseconds[rounds / 2], bestColumn + 64, bestRow);
  return 0;
}
