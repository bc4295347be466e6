/*
 * Draws a thousand capabilities to check their alphabet, uniqueness and recognition, then checks
 * that comparison and recognition turn down near misses.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "server/capabilities.h"

TEST(Capabilities, AreLongRandomAndUrlSafe) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = server::newCapability();
    ASSERT_TRUE(server::looksLikeCapability(id)) << id;
    EXPECT_EQ(
        id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
  const std::string id = server::newCapability();
  EXPECT_TRUE(server::sameCapability(id, id));
  std::string near = id;
  // Swaps in A, or B where A already stands, so near differs from id in its last character
  // whatever was drawn.
  near.back() = near.back() == 'A' ? 'B' : 'A';
  EXPECT_FALSE(server::sameCapability(near, id));
  EXPECT_FALSE(server::sameCapability(id.substr(0, 21), id));
  EXPECT_FALSE(server::looksLikeCapability(id.substr(0, 21)));
  EXPECT_FALSE(server::looksLikeCapability(std::string(21, 'a') + "/"));
}
