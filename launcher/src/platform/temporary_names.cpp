// The names of the temporary files behind durable writes, the same on every system.
#include <array>
#include <cstddef>

#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace talven::platform {
namespace {

constexpr std::string_view kTempPrefix = ".talven-";
constexpr std::string_view kTempSuffix = ".tmp";

}  // namespace

bool is_temporary_name(const std::string& name) {
  return name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix);
}

std::filesystem::path temporary_path(const std::filesystem::path& folder) {
  std::array<std::byte, 8> bytes{};
  random_bytes(bytes);
  static constexpr char hex[] = "0123456789abcdef";
  std::string name(kTempPrefix);
  for (std::byte b : bytes) {
    name += hex[std::to_integer<unsigned>(b) >> 4];
    name += hex[std::to_integer<unsigned>(b) & 0x0F];
  }
  name += kTempSuffix;
  return folder / name;
}

}  // namespace talven::platform
