#pragma once
// What the launcher fixes once at start-up and every request reads.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstdint>
#include <string>

#include "app_archive.hpp"

namespace talven {

// A queue with one slot and no data: any number of non-blocking writers, one reader.
class QuitSignal {
 public:
  explicit QuitSignal(const boost::asio::any_io_executor& executor) : channel_(executor, 1) {}
  // Puts one item in the slot; when the slot is already taken the item is dropped.
  void send() { channel_.try_send(boost::system::error_code{}); }
  template <typename Token>
  auto async_wait(Token&& token) {
    return channel_.async_receive(std::forward<Token>(token));
  }

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel_;
};

struct LaunchState {
  LaunchState(const AppArchive& archive, std::uint16_t port, QuitSignal& quit);

  const AppArchive& files;
  const std::string listen_address;  // "127.0.0.1:<port>"
  const std::string base_address;    // "http://" + listen address
  const std::string start_token;     // drawn first
  const std::string session_key;     // drawn second
  const std::string cookie_name;     // "tln_local_" + first 10 characters of the session key
  std::atomic<bool> used{false};     // set once, when the start link is accepted
  QuitSignal& quit;

  std::string start_link() const { return base_address + "/start/" + start_token; }
};

// 32 bytes from the system's cryptographic generator as 64 lowercase hexadecimal characters.
std::string random_key();

}  // namespace talven
