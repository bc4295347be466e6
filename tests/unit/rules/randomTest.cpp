#include <gtest/gtest.h>

#include <cstdint>

#include "rules/random.h"

namespace {

TEST(RandomTest, SequenceFromSeedOneAndDrawCount) {
  resetRandom();
  const int16_t expected[] = {346, 130, 10982, 1090, 11656, 7117};
  for (int16_t value : expected) EXPECT_EQ(nextRandom(), value);
  EXPECT_EQ(randomDraws, 6u);
  // A long run against the generator's definition worked in 64 bits, so a
  // narrowing, a sign or a shift that goes wrong only for some seeds shows.
  uint64_t seed = 1;
  for (int i = 0; i < 6; ++i) seed = (seed * 22695477 + 1) % (uint64_t{1} << 32);
  for (int i = 0; i < 100000; ++i) {
    seed = (seed * 22695477 + 1) % (uint64_t{1} << 32);
    ASSERT_EQ(nextRandom(), static_cast<int16_t>((seed >> 16) & 0x7FFF)) << "draw " << i + 7;
  }
  resetRandom();
  EXPECT_EQ(nextRandom(), 346);
  EXPECT_EQ(randomDraws, 1u);
  resetRandom();
}

}  // namespace
