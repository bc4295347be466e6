/*
 * Feeds hosts::FollowMargin lines that each carry a real arrival time and a clock time from the
 * host's machine, and checks the margin it answers with. The table plays whole arrival lists
 * through one helper, while the slow decay and besideLast are tried on a margin directly.
 */
#include <gtest/gtest.h>

#include "hosts/shared/followMargin.h"
#include "hosts/shared/realClock.h"

namespace {

constexpr int64_t MS = hosts::CLOCKS_PER_MILLISECOND;

// Lines 100 ms apart on the host's machine, arriving at the given real
// moments; the margin after the last of them.
int64_t marginAfter(std::initializer_list<int64_t> arrivalsMs, int64_t leastMs = 10) {
  hosts::FollowMargin margin(leastMs * MS);
  // Starting the lines at 5000 ms and the arrivals at 0 shows that only gaps count, not the
  // clocks' difference.
  int64_t lineClock = 5000 * MS;
  int64_t last = 0;
  for (int64_t arrival : arrivalsMs) {
    last = margin.afterLine(arrival * MS, lineClock);
    lineClock += 100 * MS;
  }
  return last;
}

TEST(FollowMargin, GrowsWithTheJitterAndForgetsItSlowly) {
  struct Case {
    const char* what;
    std::initializer_list<int64_t> arrivalsMs;
    int64_t leastMs;
    int64_t wantedMs;
  };
  const Case cases[] = {
      {"the first line", {0}, 10, 10},
      {"lines as far apart as the host's machine made them", {0, 100, 200, 300}, 10, 10},
      {"a line that came early is no jitter", {0, 100, 150}, 10, 10},
      {"the desktop's floor", {0, 100, 200}, 30, 30},
      {"a line 40 ms later than the one before would have it", {0, 100, 240}, 10, 90},
      {"the next lines on time keep it in mind", {0, 100, 240, 340, 440}, 10, 88},
      {"a stall of seconds stops at the most", {0, 100, 3200}, 10, 500},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(marginAfter(c.arrivalsMs, c.leastMs)),
                static_cast<double>(c.wantedMs * MS), static_cast<double>(MS))
        << c.what;
  // The lateness halves every 5 s: 40 ms late, then a line 5 s later on time.
  hosts::FollowMargin margin(10 * MS);
  margin.afterLine(0, 0);
  margin.afterLine(140 * MS, 100 * MS);
  EXPECT_NEAR(static_cast<double>(margin.afterLine(5140 * MS, 5100 * MS)),
              static_cast<double>(50 * MS), static_cast<double>(MS));
}

TEST(FollowMargin, ACheckBesideTheLineBeforeItSetsNoPace) {
  hosts::FollowMargin margin(10 * MS);
  EXPECT_FALSE(margin.besideLast(0)) << "nothing has come yet";
  margin.afterLine(1000 * MS, 2000 * MS);
  // The line's clock of 2000 ms is compared, not its arrival at 1000 ms.
  EXPECT_TRUE(margin.besideLast(2000 * MS));
  EXPECT_FALSE(margin.besideLast(2001 * MS));
}

}  // namespace
