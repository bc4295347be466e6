/*
 * Checks that parseDecimal takes plain digits within an inclusive range and refuses signs, spaces,
 * trailing characters and overflow.
 */
#include <gtest/gtest.h>

#include "hosts/shared/decimal.h"

namespace {

TEST(Decimal, DigitsOnlyWithinTheRange) {
  struct Case {
    const char* text;
    bool read;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"100", true, 100},
      {"007", true, 7},
      {"101", false, 0},
      {"", false, 0},
      {"+5", false, 0},
      {"-0", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"5x", false, 0},
      {"1.0", false, 0},
      {"99999999999999999999999", false, 0},  // far past any number the reader holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at -1, outside the range, to show that a refused text leaves the caller's value
    // untouched; 100 is taken and 101 is not.
    int value = -1;
    EXPECT_EQ(hosts::parseDecimal(c.text, 0, 100, value), c.read);
    EXPECT_EQ(value, c.read ? c.value : -1);
  }
  int value = -1;
  EXPECT_FALSE(hosts::parseDecimal("319", 320, 16384, value));
  EXPECT_TRUE(hosts::parseDecimal("320", 320, 16384, value));
  EXPECT_EQ(value, 320);
}

}  // namespace
