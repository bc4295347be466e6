#include <gtest/gtest.h>

#include "rules/random.h"

namespace {

TEST(RandomTest, SequenceFromSeedOneAndDrawCount) {
  resetRandom();
  const int16_t expected[] = {346, 130, 10982, 1090, 11656, 7117};
  for (int16_t value : expected) EXPECT_EQ(nextRandom(), value);
  EXPECT_EQ(randomDraws, 6u);
  for (int i = 0; i < 100000; ++i) {
    const int16_t value = nextRandom();
    ASSERT_GE(value, 0);
  }
  resetRandom();
  EXPECT_EQ(nextRandom(), 346);
  EXPECT_EQ(randomDraws, 1u);
  resetRandom();
}

}  // namespace
