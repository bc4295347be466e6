/*
 * Pins the layout of the fixed page texts: row counts, widths, indents, line ends and the blank
 * rows of the order form. Each text is split into rows first, and the tests then look at the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/ourTexts.h"

namespace {

// The rows of a page text as the teletype lays them out: split at each line
// end; a text that ends with a line end has no row after it.
std::vector<std::string> rowsOf(const std::string& text) {
  // "ab\n\ncd" gives three rows, the middle one empty, while "ab\n" gives one.
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      rows.push_back(text.substr(start));
      break;
    }
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

size_t leadingBlanks(const std::string& row) {
  // A row of blanks alone counts in full, and an empty row gives 0.
  const size_t first = row.find_first_not_of(' ');
  return first == std::string::npos ? row.size() : first;
}

TEST(OurTexts, HelpClosingNoteIsTwoRowsWithTheirLengthsAndIndents) {
  const std::string note = HELP_CLOSING_NOTE;
  ASSERT_EQ(note.back(), '\n');
  const std::vector<std::string> rows = rowsOf(note);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 70u);
  EXPECT_EQ(leadingBlanks(rows[0]), 8u);
  EXPECT_EQ(rows[1].size(), 56u);
  EXPECT_EQ(leadingBlanks(rows[1]), 6u);
}

TEST(OurTexts, PagesHaveTheirRowCountsWidthsAndEndings) {
  struct Case {
    const char* name;
    std::string text;
    size_t rows;
    size_t widest;
    bool endsWithLineEnd;
  };
  const Case cases[] = {
      {"notice", NOTICE_TEXT, 14, 78, true},
      {"advert 1", ADVERT_TEXT_1, 23, 78, true},
      {"advert 2", ADVERT_TEXT_2, 24, 76, true},
      {"order form", ORDER_FORM_TEXT, 25, 77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> rows = rowsOf(c.text);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(c.text.back() == '\n', c.endsWithLineEnd);
    for (size_t i = 0; i < rows.size(); ++i) {
      // The width is an upper limit; a narrower page passes too.
      EXPECT_LE(rows[i].size(), c.widest) << "row " << i + 1;
      // Plain char may be signed, so without the cast codes above 127 would turn negative and fail
      // as control characters.
      for (char ch : rows[i]) EXPECT_GE(static_cast<unsigned char>(ch), 32u) << "row " << i + 1;
    }
  }
}

TEST(OurTexts, OrderFormLeavesItsTypingRowsEmpty) {
  const std::vector<std::string> rows = rowsOf(ORDER_FORM_TEXT);
  // Stops the test before the loop can index past the last row.
  ASSERT_EQ(rows.size(), 25u);
  for (size_t row = 1; row <= 25; ++row) {
    // Rows 10-17, 20 and 21 must be empty, and the other fifteen must hold text.
    const bool typingRow = (row >= 10 && row <= 17) || row == 20 || row == 21;
    EXPECT_EQ(rows[row - 1].empty(), typingRow) << "row " << row;
  }
}

}  // namespace
