/*
 * Runs a table of line pairs through two functions that must agree: compareStateLines, which
 * returns a structured result, and stateDifference, which returns one sentence. Each pair is given
 * as recorded text first and present text second, and swapping them would turn a missing field
 * into an unrecorded one. The cases need no order, since no state is carried from one to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/stateLine.h"

namespace hosts {
namespace {

using Outcome = StateComparison::Outcome;

// The field is empty when the outcome is Same or NotStateLines; otherwise it names the first field
// that differs or stands on one side only.
struct ComparisonCase {
  const char* name;
  const char* recorded;
  const char* now;
  Outcome outcome;
  const char* field;
  // Counted from 1, and filled even when an earlier field differs: with timeMs changed and the
  // second row W. now B., field is timeMs and this is {2}.
  std::vector<int> boardRows;  // the numbers of the rows that differ
  // Tells the first difference only, so rows {2, 3} yield just row 2. Reordered fields compare as
  // Same, yet the text here is not empty.
  const char* check;           // what a replay's check says
};

// Two state lines compared as a replay's check and the scenario comparer
// compare them: fields by name, the board row by row.
TEST(StateLines, PartAtTheFirstFieldThatDiffersAndAtEveryBoardRow) {
  const ComparisonCase cases[] = {
      {"the same",
       R"({"timeMs":1.000,"board":["..","W."]})",
       R"({"timeMs":1.000,"board":["..","W."]})",
       Outcome::Same,
       "",
       {},
       ""},
      {"a number far along",
       R"({"timeMs":1.000,"pad":0,"iqLevel":2})",
       R"({"timeMs":1.000,"pad":0,"iqLevel":1})",
       Outcome::Differs,
       "iqLevel",
       {},
       "iqLevel: recorded 2, now 1"},
      {"two board rows",
       R"({"board":["....","..W.","..B.","...."]})",
       R"({"board":["....","..WW","..W.","...."]})",
       Outcome::Differs,
       "board",
       {2, 3},
       "board row 2: recorded ..W., now ..WW"},
      {"a field before the board",
       R"({"timeMs":1.000,"board":["..","W."]})",
       R"({"timeMs":2.000,"board":["..","B."]})",
       Outcome::Differs,
       "timeMs",
       {2},
       "timeMs: recorded 1.000, now 2.000"},
      {"a longer board",
       R"({"board":["..","W."]})",
       R"({"board":["..","W.","B."]})",
       Outcome::Differs,
       "board",
       {3},
       "board row 3: recorded (none), now B."},
      {"a field missing now",
       R"({"timeMs":1.000,"iqLevel":2})",
       R"({"timeMs":1.000})",
       Outcome::MissingNow,
       "iqLevel",
       {},
       "iqLevel: recorded, now missing"},
      {"a field only now",
       R"({"timeMs":1.000})",
       R"({"timeMs":1.000,"iqLevel":2})",
       Outcome::NotRecorded,
       "iqLevel",
       {},
       "iqLevel: not recorded"},
      {"another order",
       R"({"a":1,"b":2})",
       R"({"b":2,"a":1})",
       Outcome::Same,
       "",
       {},
       "the lines differ"},
      {"no state line",
       "hello",
       R"({"timeMs":1.000})",
       Outcome::NotStateLines,
       "",
       {},
       "the recorded state is no state line"},
      {"a cut line",
       R"({"timeMs":1.000,"board":["..)",
       R"({"timeMs":1.000})",
       Outcome::NotStateLines,
       "",
       {},
       "the recorded state is no state line"},
  };
  for (const ComparisonCase& c : cases) {
    const StateComparison comparison = compareStateLines(c.recorded, c.now);
    EXPECT_EQ(comparison.outcome, c.outcome) << c.name;
    EXPECT_EQ(comparison.field, c.field) << c.name;
    // Only the numbers are gathered; what a row held shows in the sentence checked below.
    std::vector<int> rows;
    for (const StateComparison::Row& row : comparison.boardRows) rows.push_back(row.number);
    EXPECT_EQ(rows, c.boardRows) << c.name;
    EXPECT_EQ(stateDifference(c.recorded, c.now), c.check) << c.name;
  }
}

}  // namespace
}  // namespace hosts
