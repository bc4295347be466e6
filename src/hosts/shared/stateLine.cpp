/*
 * Writes the machine's and the game's state as one flat JSON line and finds where two such lines
 * part. A comparison splits both lines into names and raw values, matches the fields by name and
 * compares the values as text, so 1 and 1.0 count as different. The message is then built from
 * that result: the first differing field, or for the board its first differing row. Nothing is
 * kept between calls: stateLine reads the live machine and game, while the rest works only on the
 * strings it is given.
 */
#include "hosts/shared/stateLine.h"

#include "flow/gameState.h"
#include "hosts/shared/files.h"
#include "hosts/shared/script.h"
#include "pc/host.h"
#include "rules/random.h"

namespace hosts {

namespace {

struct Field {
  std::string name;
  std::string value;  // as written: a number, a string, or an array of strings
};

// The fields of a flat JSON object whose values are numbers, strings without
// quotes inside them, or arrays of such strings; false when the line is not
// one.
bool fieldsOf(const std::string& line, std::vector<Field>& fields) {
  fields.clear();
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') return false;
  const size_t last = line.size() - 1;
  size_t at = 1;
  // Each turn reads one name and its raw value. A comma ends the value only outside strings and
  // brackets, so {"a":1,"b":["x,y","z"]} gives a as 1 and b as the whole array. A line of just {}
  // passes with no fields, and after a failure the fields read so far stay in the vector.
  while (at < last) {
    if (line[at] != '"') return false;
    const size_t nameEnd = line.find('"', at + 1);
    if (nameEnd == std::string::npos || nameEnd + 1 >= last || line[nameEnd + 1] != ':')
      return false;
    size_t end = nameEnd + 2;
    int depth = 0;
    bool inString = false;
    for (; end < last; ++end) {
      const char c = line[end];
      if (c == '"') inString = !inString;
      if (inString) continue;
      if (c == '[') ++depth;
      if (c == ']') --depth;
      if (c == ',' && depth == 0) break;
    }
    fields.push_back(
        {line.substr(at + 1, nameEnd - at - 1), line.substr(nameEnd + 2, end - nameEnd - 2)});
    // Steps over the comma; after the final value `end` equals `last`, so the loop stops.
    at = end + 1;
  }
  return true;
}

// The first field of that name wins. The pointer leads into the vector, so it holds only while
// that stays unchanged.
const Field* fieldNamed(const std::vector<Field>& fields, const std::string& name) {
  for (const Field& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The strings of a JSON array of strings.
std::vector<std::string> rowsOf(const std::string& value) {
  std::vector<std::string> rows;
  size_t at = 0;
  // In ["ab","cd"] the quotes at 1 and 4 give ab, and the search goes on at 5. A quote without a
  // partner ends the reading.
  while ((at = value.find('"', at)) != std::string::npos) {
    const size_t end = value.find('"', at + 1);
    if (end == std::string::npos) break;
    rows.push_back(value.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return rows;
}

std::vector<StateComparison::Row> differingRows(const std::string& recorded,
                                                const std::string& now) {
  const std::vector<std::string> a = rowsOf(recorded);
  const std::vector<std::string> b = rowsOf(now);
  std::vector<StateComparison::Row> rows;
  for (size_t r = 0; r < a.size() || r < b.size(); ++r) {
    StateComparison::Row row{static_cast<int>(r + 1), r < a.size() ? a[r] : "(none)",
                             r < b.size() ? b[r] : "(none)"};
    if (row.recorded != row.now) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string stateLine() {
  // The order matters to the check: compareStateLines names the first difference in the recorded
  // line's order, so a difference in time is named before one in the game's fields.
  std::string line = "{\"timeMs\":" + millisecondsText(pc::now()) +
                     ",\"videoMode\":" + std::to_string(pc::videoMode()) +
                     ",\"randomDraws\":" + std::to_string(randomDraws) +
                     ",\"speakerEvents\":" + std::to_string(pc::speakerEventCount());
  addGameState(line);
  return line + "}";
}

StateComparison compareStateLines(const std::string& recorded, const std::string& now) {
  using Outcome = StateComparison::Outcome;
  StateComparison comparison;
  std::vector<Field> a;
  std::vector<Field> b;
  if (!fieldsOf(recorded, a) || !fieldsOf(now, b)) {
    comparison.outcome = Outcome::NotStateLines;
    return comparison;
  }
  for (const Field& field : a) {
    const Field* other = fieldNamed(b, field.name);
    if (other != nullptr && other->value == field.value) continue;
    comparison.field = field.name;
    comparison.outcome = other == nullptr ? Outcome::MissingNow : Outcome::Differs;
    if (other != nullptr) {
      comparison.recorded = field.value;
      comparison.now = other->value;
    }
    break;
  }
  if (comparison.outcome == Outcome::Same) {
    for (const Field& field : b) {
      if (fieldNamed(a, field.name) != nullptr) continue;
      comparison.field = field.name;
      comparison.outcome = Outcome::NotRecorded;
      break;
    }
  }
  const Field* recordedBoard = fieldNamed(a, "board");
  const Field* boardNow = fieldNamed(b, "board");
  if (recordedBoard != nullptr && boardNow != nullptr)
    comparison.boardRows = differingRows(recordedBoard->value, boardNow->value);
  return comparison;
}

namespace {

std::string differenceOf(const std::string& recorded, const std::string& now) {
  using Outcome = StateComparison::Outcome;
  const StateComparison comparison = compareStateLines(recorded, now);
  const std::string& name = comparison.field;
  switch (comparison.outcome) {
    case Outcome::NotStateLines:
      return "the recorded state is no state line";
    case Outcome::NotRecorded:
      return name + ": not recorded";
    case Outcome::MissingNow:
      return name + ": recorded, now missing";
    case Outcome::Differs:
      // Two boards can differ as text yet hold the same rows, for example by a space after a
      // comma; then the whole values are shown.
      if (name == "board" && !comparison.boardRows.empty()) {
        const StateComparison::Row& row = comparison.boardRows.front();
        return "board row " + std::to_string(row.number) + ": recorded " + row.recorded + ", now " +
               row.now;
      }
      return name + ": recorded " + comparison.recorded + ", now " + comparison.now;
    // Reached when the texts differ but the fields match, as with {"a":1,"b":2} against
    // {"b":2,"a":1}.
    case Outcome::Same:
      break;
  }
  return "the lines differ";
}

}  // namespace

// The recorded line comes from a recording that may come from anyone: what
// it contributes to the message is cut short and its control characters escaped.
std::string stateDifference(const std::string& recorded, const std::string& now) {
  // Equal texts need no parsing, so two equal lines that are no state lines also give the empty
  // answer.
  if (recorded == now) return "";
  return printable(differenceOf(recorded, now), 160);
}

}  // namespace hosts
