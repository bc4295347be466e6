/*
 * Converts text between UTF-8 and UTF-16 with the Windows calls, asking each first for the length
 * and then for the text, and turns a system error code into a message.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "hosts/shared/wideText.h"

namespace hosts {

std::wstring wideText(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string utf8Text(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The length counts the terminating zero, since -1 was passed as the input's length: 1 means an
  // empty text, 0 a failed call.
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

std::string systemReason(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text),
      0, nullptr);
  // The text is copied before LocalFree gives back the buffer FormatMessageW allocated; where that
  // call fails, code 5 would read "error 5".
  std::string reason = length > 0 ? utf8Text(text) : "error " + std::to_string(code);
  LocalFree(text);
  // The system ends its sentences with a full stop and a line break.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason;
}

}  // namespace hosts
