/*
 * Converts text between UTF-8 and UTF-16 through the Windows API, each direction in two calls: the
 * first, given no buffer, returns the needed length, and the second fills a string allocated to
 * exactly that length.
 */
#pragma once
// UTF-8 (the launcher's text) to and from UTF-16 (the Windows API's).

#include <windows.h>

#include <string>
#include <string_view>

namespace talven::platform {

inline std::wstring widen(std::string_view text) {
  // Empty input returns at once, without calling the API with a zero length.
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace talven::platform
