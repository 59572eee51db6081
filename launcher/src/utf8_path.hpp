#pragma once
// Paths from UTF-8 text (JSON, settings, file names from requests). A path built from a plain
// std::string takes the system's narrow encoding, which on Windows is not UTF-8: accented folder
// names would come out garbled. (path::string() gives UTF-8 on both systems.)

#include <filesystem>
#include <string>
#include <string_view>

namespace talven {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace talven
