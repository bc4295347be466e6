// Text between the program's UTF-8 and the UTF-16 of Windows' own calls: the
// program keeps every path and message in UTF-8 and converts only where it
// calls the system.
#pragma once

#include <string>

namespace hosts {

std::wstring wideText(const std::string& utf8);
std::string utf8Text(const wchar_t* wide);
// The system's words for an error code of GetLastError, in UTF-8.
std::string systemReason(unsigned long code);

}  // namespace hosts
