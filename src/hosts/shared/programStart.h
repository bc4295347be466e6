// The program's edge with the system it starts on: its arguments in UTF-8
// whatever the system's own encoding, and a console for its messages.
#pragma once

#include <string>
#include <vector>

namespace hosts {

// The arguments, the program's name first, as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// Where a windowed program was started from a console, its messages go to
// that console; started otherwise (from Explorer) they go nowhere, and where
// they are redirected they go where they are sent.
void useStartingConsole();

// Standard output carries data (state lines) byte for byte as on every other
// system: no line end is widened on the way.
void writeOutputAsIs();

}  // namespace hosts
