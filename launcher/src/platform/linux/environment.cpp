// The process and its surroundings on Linux: environment, console, local time.
#include <cstdlib>

#include "platform/platform.hpp"

namespace talven::platform {

std::optional<std::filesystem::path> environment_folder(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

// The terminal already takes UTF-8, and its Ctrl+C and hang-up keep their usual effect: the
// process ends at once (the archive's writes are atomic, so nothing is left half-written).
void prepare_console(bool (*)()) {}

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace talven::platform
