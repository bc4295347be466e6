#include "hosts/shared/stateLine.h"

#include <utility>
#include <vector>

#include "flow/gameState.h"
#include "hosts/shared/files.h"
#include "hosts/shared/script.h"
#include "pc/host.h"
#include "rules/random.h"

namespace hosts {

namespace {

using Field = std::pair<std::string, std::string>;

// The top-level fields of a flat JSON object whose values are numbers,
// strings without quotes inside them, or arrays of such strings.
std::vector<Field> fieldsOf(const std::string& line) {
  std::vector<Field> fields;
  size_t i = line.empty() ? 0 : 1;
  while (i < line.size()) {
    const size_t nameStart = line.find('"', i);
    if (nameStart == std::string::npos) break;
    const size_t nameEnd = line.find('"', nameStart + 1);
    if (nameEnd == std::string::npos || nameEnd + 1 >= line.size()) break;
    size_t valueEnd = nameEnd + 2;
    int depth = 0;
    bool inString = false;
    for (; valueEnd < line.size(); ++valueEnd) {
      const char c = line[valueEnd];
      if (c == '"') inString = !inString;
      if (inString) continue;
      if (c == '[') ++depth;
      if (c == ']') --depth;
      if ((c == ',' || c == '}') && depth == 0) break;
    }
    fields.emplace_back(line.substr(nameStart + 1, nameEnd - nameStart - 1),
                        line.substr(nameEnd + 2, valueEnd - nameEnd - 2));
    i = valueEnd + 1;
  }
  return fields;
}

// The strings of a JSON array of strings.
std::vector<std::string> rowsOf(const std::string& value) {
  std::vector<std::string> rows;
  size_t i = 0;
  while ((i = value.find('"', i)) != std::string::npos) {
    const size_t end = value.find('"', i + 1);
    if (end == std::string::npos) break;
    rows.push_back(value.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return rows;
}

}  // namespace

std::string stateLine() {
  std::string line = "{\"timeMs\":" + millisecondsText(pc::now()) +
                     ",\"videoMode\":" + std::to_string(pc::videoMode()) +
                     ",\"randomDraws\":" + std::to_string(randomDraws) +
                     ",\"speakerEvents\":" + std::to_string(pc::speakerEventCount());
  addGameState(line);
  return line + "}";
}

namespace {

std::string differenceOf(const std::string& recorded, const std::string& now) {
  const std::vector<Field> a = fieldsOf(recorded);
  const std::vector<Field> b = fieldsOf(now);
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    if (i >= a.size()) return b[i].first + ": not recorded";
    if (i >= b.size()) return a[i].first + ": recorded, now missing";
    if (a[i].first != b[i].first) return a[i].first + ": recorded, now " + b[i].first + " instead";
    if (a[i].second == b[i].second) continue;
    if (a[i].first == "board") {
      const std::vector<std::string> rowsA = rowsOf(a[i].second);
      const std::vector<std::string> rowsB = rowsOf(b[i].second);
      for (size_t r = 0; r < rowsA.size() || r < rowsB.size(); ++r) {
        const std::string rowA = r < rowsA.size() ? rowsA[r] : "(none)";
        const std::string rowB = r < rowsB.size() ? rowsB[r] : "(none)";
        if (rowA != rowB)
          return "board row " + std::to_string(r + 1) + ": recorded " + rowA + ", now " + rowB;
      }
    }
    return a[i].first + ": recorded " + a[i].second + ", now " + b[i].second;
  }
  return "the lines differ";
}

}  // namespace

// The recorded line comes from a recording that may come from anyone: what
// it contributes to the message is cut short and its control characters escaped.
std::string stateDifference(const std::string& recorded, const std::string& now) {
  if (recorded == now) return "";
  return printable(differenceOf(recorded, now), 160);
}

}  // namespace hosts
