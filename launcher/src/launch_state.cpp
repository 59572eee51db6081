/*
 * Draws the launch's random keys and fixes the addresses and cookie name that the gate compares
 * every request against.
 */
#include "launch_state.hpp"

#include <array>

#include "platform/platform.hpp"

namespace talven {

std::string random_key() {
  std::array<std::byte, 32> bytes;
  platform::random_bytes(bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  key.reserve(2 * bytes.size());
  for (std::byte b : bytes) {
    // Each byte becomes two digits, high nibble first: 0x3a gives "3a".
    key += digits[std::to_integer<unsigned>(b) >> 4];
    key += digits[std::to_integer<unsigned>(b) & 0xF];
  }
  return key;
}

LaunchState::LaunchState(const AppArchive& archive, std::uint16_t port, QuitSignal& quit_signal)
    : files(archive),
      listen_address("127.0.0.1:" + std::to_string(port)),
      base_address("http://" + listen_address),
      start_token(random_key()),
      session_key(random_key()),
      cookie_name("tln_local_" + session_key.substr(0, 10)),
      quit(quit_signal) {}

}  // namespace talven
