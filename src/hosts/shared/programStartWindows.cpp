// Windows hands a program its command line in UTF-16 (the char form is in the
// system's code page, which cannot hold every name), and a windowed program
// starts with no console of its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shellapi.h after windows.h, for CommandLineToArgvW.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "hosts/shared/programStart.h"
#include "hosts/shared/wideText.h"

namespace hosts {

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(utf8Text(wide[i]));
  LocalFree(wide);
  return arguments;
}

namespace {

bool goesSomewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void useStartingConsole() {
  const bool output = goesSomewhere(STD_OUTPUT_HANDLE);
  const bool errors = goesSomewhere(STD_ERROR_HANDLE);
  if (output && errors) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!output) std::freopen("CONOUT$", "w", stdout);
  if (!errors) std::freopen("CONOUT$", "w", stderr);
}

void writeOutputAsIs() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace hosts
