// Compares the outputs of one scenario run with the golden files beside its
// script: PNG pictures by their decoded pixels, everything else byte for byte;
// for a state line it names the first key that differs and the board rows.
// A mismatch writes the actual file beside the golden one as
// <name>-actual.<ext>; with KORVELAN_ACCEPT=1 the actual output replaces the
// golden file instead.
//
// usage: compareScenario GOLDEN_DIR ACTUAL_DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "hosts/shared/png.h"
#include "hosts/shared/stateLine.h"

namespace fs = std::filesystem;

namespace {

// Opened in binary so that line ends reach the comparison untranslated; an empty file gives an
// empty string.
std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The size test comes first because the subtraction is unsigned and would wrap on a shorter stem.
// For "board-actual.png" the stem has 12 characters, and the 7 from position 5 match.
bool isActualCopy(const fs::path& path) {
  const std::string stem = path.stem().string();
  return stem.size() >= 7 && stem.compare(stem.size() - 7, 7, "-actual") == 0;
}

// Puts the suffix before the extension, so "a/shot.png" gives "a/shot-actual.png", which
// isActualCopy recognises and main keeps out of the golden set.
fs::path besidePath(const fs::path& golden) {
  return golden.parent_path() / (golden.stem().string() + "-actual" + golden.extension().string());
}

// The first key whose value differs, and every board row that differs; empty
// when either line is no state line.
std::string stateReport(const std::string& golden, const std::string& actual) {
  using Outcome = hosts::StateComparison::Outcome;
  const hosts::StateComparison comparison = hosts::compareStateLines(golden, actual);
  const std::string& key = comparison.field;
  std::string report;
  switch (comparison.outcome) {
    case Outcome::NotStateLines:
      return "";
    case Outcome::MissingNow:
      report = "key " + key + " missing from actual";
      break;
    case Outcome::NotRecorded:
      report = "key " + key + " only in actual";
      break;
    case Outcome::Differs:
      report = "first differing key " + key;
      // A board value is not printed whole here, since the loop below lists its differing rows.
      if (key != "board")
        report += ": golden " + comparison.recorded + ", actual " + comparison.now;
      break;
    // With no board rows the report stays empty, and differenceOfBytes then prints both lines in
    // full.
    case Outcome::Same:
      break;
  }
  for (const hosts::StateComparison::Row& row : comparison.boardRows)
    report += "\n    board row " + std::to_string(row.number) + ": golden " + row.recorded +
              ", actual " + row.now;
  return report;
}

// Empty when equal, otherwise what differs.
std::string differenceOfBytes(const std::string& golden, const std::string& actual, bool text) {
  // Everything below relies on the two strings being known to differ.
  if (golden == actual) return "";
  if (!text) {
    // Counted from 0, and stops at the end of the shorter string: "abc" against "abcd" reports
    // byte 3.
    size_t at = 0;
    while (at < golden.size() && at < actual.size() && golden[at] == actual[at]) ++at;
    return "golden " + std::to_string(golden.size()) + " bytes, actual " +
           std::to_string(actual.size()) + ", first difference at byte " + std::to_string(at);
  }
  std::istringstream g(golden);
  std::istringstream a(actual);
  std::string gl;
  std::string al;
  // Needs no end condition: each pass either finds equal lines and goes on, or returns, at the
  // latest when both streams have run out.
  for (int line = 1;; ++line) {
    const bool gotG = static_cast<bool>(std::getline(g, gl));
    const bool gotA = static_cast<bool>(std::getline(a, al));
    // getline drops the '\n' and makes no extra line of a final one, so "a\n" and "a" both read as
    // the single line "a" and get this far.
    if (!gotG && !gotA) return "the files differ in their last line end";
    if (gotG && gotA && gl == al) continue;
    const std::string where = "line " + std::to_string(line);
    // Only two real lines can be compared as state lines; if one side has ended, the plain report
    // below shows "(ended)" for it.
    if (gotG && gotA) {
      const std::string state = stateReport(gl, al);
      if (!state.empty()) return where + ": " + state;
    }
    return where + "\n    golden: " + (gotG ? gl : "(ended)") +
           "\n    actual: " + (gotA ? al : "(ended)");
  }
}

std::string differenceOfPictures(const fs::path& golden, const fs::path& actual) {
  hosts::RgbImage g;
  hosts::RgbImage a;
  std::string error;
  if (!hosts::readPngFile(golden.string(), g, error)) return "golden picture: " + error;
  if (!hosts::readPngFile(actual.string(), a, error)) return "actual picture: " + error;
  // The sizes must agree before the loop, which indexes both pictures with the golden one's width
  // and height.
  if (g.width != a.width || g.height != a.height)
    return "golden " + std::to_string(g.width) + "x" + std::to_string(g.height) + ", actual " +
           std::to_string(a.width) + "x" + std::to_string(a.height);
  long differing = 0;
  long first = -1;
  // The cast makes the product a long before it can overflow an int. Pixel i has its three colour
  // bytes from i * 3 on.
  for (long i = 0; i < static_cast<long>(g.width) * g.height; ++i) {
    if (g.rgb[i * 3] != a.rgb[i * 3] || g.rgb[i * 3 + 1] != a.rgb[i * 3 + 1] ||
        g.rgb[i * 3 + 2] != a.rgb[i * 3 + 2]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing == 0) return "";
  // Pixels lie row by row, so at width 320 index 1000 is x = 1000 % 320 = 40, y = 1000 / 320 = 3.
  return std::to_string(differing) + " pixels differ, the first at (" +
         std::to_string(first % g.width) + ", " + std::to_string(first / g.width) + ")";
}

std::string difference(const fs::path& golden, const fs::path& actual) {
  // A new output counts as a difference, so main either reports it or, when accepting, copies it
  // in as the golden file.
  if (!fs::exists(golden)) return "no golden file yet";
  const std::string ext = golden.extension().string();
  if (ext == ".png") return differenceOfPictures(golden, actual);
  const bool text = ext == ".txt" || ext == ".log" || ext == ".jsonl";
  return differenceOfBytes(contents(golden), contents(actual), text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compareScenario GOLDEN_DIR ACTUAL_DIR\n");
    // Kept apart from 1, which means that outputs differ.
    return 2;
  }
  const fs::path goldenDir = argv[1];
  const fs::path actualDir = argv[2];
  const char* acceptSwitch = std::getenv("KORVELAN_ACCEPT");
  const bool accept = acceptSwitch != nullptr && std::string(acceptSwitch) == "1";
  // On a first run the directory may not exist yet, and iterating over a missing one throws.
  fs::create_directories(goldenDir);

  // Sorted, so the report reads the same on every machine.
  std::set<fs::path> produced;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(actualDir)) {
    // Paths are kept relative to their own root so that the two sets can be matched against each
    // other.
    if (entry.is_regular_file()) produced.insert(fs::relative(entry.path(), actualDir));
  }
  // Collected before the loop below writes anything, so it holds only what stood there before this
  // run.
  std::set<fs::path> goldens;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(goldenDir)) {
    if (entry.is_regular_file() && !isActualCopy(entry.path()))
      goldens.insert(fs::relative(entry.path(), goldenDir));
  }

  int failures = 0;
  for (const fs::path& relative : produced) {
    const fs::path actual = actualDir / relative;
    const fs::path golden = goldenDir / relative;
    const std::string what = difference(golden, actual);
    const fs::path beside = besidePath(golden);
    if (what.empty()) {
      // Clears a copy left by an earlier mismatch; removing a file that does not exist is no
      // error.
      fs::remove(beside);
      continue;
    }
    // The output may lie in a subdirectory that the golden side does not have yet.
    fs::create_directories(golden.parent_path());
    if (accept) {
      fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
      fs::remove(beside);
      std::printf("accepted %s\n", golden.string().c_str());
    } else {
      fs::copy_file(actual, beside, fs::copy_options::overwrite_existing);
      std::printf("MISMATCH %s: %s\n  actual output written to %s\n", golden.string().c_str(),
                  what.c_str(), beside.string().c_str());
      ++failures;
    }
  }
  for (const fs::path& relative : goldens) {
    // Files on both sides were already compared above; what remains are golden files without an
    // output.
    if (produced.count(relative) > 0) continue;
    const fs::path golden = goldenDir / relative;
    if (accept) {
      fs::remove(golden);
      std::printf("removed %s: the run no longer makes it\n", golden.string().c_str());
    } else {
      std::printf("MISMATCH %s: the run did not make this file\n", golden.string().c_str());
      ++failures;
    }
  }
  if (failures > 0)
    std::printf(
        "%d output(s) differ; look at the -actual files, then accept with KORVELAN_ACCEPT=1\n",
        failures);
  // Accepting never raises the count, so such a run ends with 0 even when files were replaced or
  // removed.
  return failures > 0 ? 1 : 0;
}
