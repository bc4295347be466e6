#include <gtest/gtest.h>

#include <string>

#include "hosts/shared/streamReach.h"

namespace hosts {
namespace {

// The host tells its reach at its waits for a moment after each input, a few
// times, always later; never before its first input.
TEST(StreamReach, TheHostTellsItsReachForAMomentAfterEachInput) {
  ReachTeller teller;
  EXPECT_FALSE(teller.tellAt(-1, 500));
  const int64_t input = 1000;
  EXPECT_TRUE(teller.tellAt(input, input));
  EXPECT_FALSE(teller.tellAt(input, input));  // the same wait again
  EXPECT_TRUE(teller.tellAt(input, input + REACH_AFTER_INPUT));
  EXPECT_FALSE(teller.tellAt(input, input + REACH_AFTER_INPUT + 1));
  const int64_t next = input + 5 * REACH_AFTER_INPUT;
  int told = 0;
  for (int64_t at = next; at < next + 100; ++at) told += teller.tellAt(next, at) ? 1 : 0;
  EXPECT_EQ(told, REACHES_PER_LINE);
  // What it tells the server lets through.
  int64_t last = -1;
  ReachTeller again;
  for (int i = 0; i < REACHES_PER_LINE; ++i) {
    ASSERT_TRUE(again.tellAt(input, input + i * 100));
    EXPECT_TRUE(reachAllowed(input, i, last, input + i * 100));
    last = input + i * 100;
  }
}

// A follower runs to just before the moment told, for a line of that very
// moment may still come; a word no host may send takes it nowhere.
TEST(StreamReach, AFollowerRunsToJustBeforeTheMomentTold) {
  const int64_t line = 5000;
  EXPECT_EQ(followedReach(reachMessage(line + 200).substr(6), line), line + 199);
  EXPECT_EQ(followedReach("@" + std::to_string(line + REACH_AFTER_INPUT), line),
            line + REACH_AFTER_INPUT - 1);
  for (const std::string& word : {"@" + std::to_string(line), "@" + std::to_string(line - 1),
                                  "@" + std::to_string(line + REACH_AFTER_INPUT + 1),
                                  std::string("5200"), std::string("@52x"), std::string()})
    EXPECT_EQ(followedReach(word, line), -1) << word;
}

}  // namespace
}  // namespace hosts
