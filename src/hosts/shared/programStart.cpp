#include "hosts/shared/programStart.h"

namespace hosts {

// The systems of this form pass the bytes as the user typed them, UTF-8 on
// any desktop of today.
std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// Standard output and error are always where the program was started from.
void useStartingConsole() {}

// Line ends are bytes like any other here.
void writeOutputAsIs() {}

}  // namespace hosts
