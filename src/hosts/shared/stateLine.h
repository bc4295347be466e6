// The state of the machine and the game as one line of JSON: what a script's
// `state` writes, what a recording's end check expects, and where two such
// lines part, for a replay's check and for the scenario comparer alike.
#pragma once

#include <string>
#include <vector>

namespace hosts {

// The machine's time, video mode, random draws and speaker changes so far,
// then the game's fields.
std::string stateLine();

// Where a recorded state line and the one reached now part. Fields are
// matched by name; the board is compared row by row.
struct StateComparison {
  enum class Outcome {
    Same,           // the lines are the same, field for field
    NotStateLines,  // one of them is no state line as stateLine writes it
    Differs,        // `field` has another value now
    NotRecorded,    // `field` is there now, not in the recorded line
    MissingNow,     // `field` is in the recorded line, not there now
  };
  struct Row {
    int number = 0;  // from 1 at the top
    std::string recorded;
    std::string now;
  };

  Outcome outcome = Outcome::Same;
  // The first field that parts them: in the recorded line's order, then the
  // fields only there now.
  std::string field;
  std::string recorded;  // Differs: the two values as written
  std::string now;
  // Every row of the two boards that differs ("(none)" for a row one of them
  // lacks), wherever the first difference lies.
  std::vector<Row> boardRows;
};

StateComparison compareStateLines(const std::string& recorded, const std::string& now);

// The check's answer: empty when the two lines are the same, else the first
// field that differs, and for the board its first differing row, as
// "NAME: recorded A, now B".
std::string stateDifference(const std::string& recorded, const std::string& now);

}  // namespace hosts
