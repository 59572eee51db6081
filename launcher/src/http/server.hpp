#pragma once
// The HTTP/1.1 server on the loopback listener: one task per connection, every request
// through the gate, header and idle time-outs, graceful shutdown with a deadline.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_set>

#include "archive/service.hpp"
#include "gate.hpp"

namespace talven {

struct ServerSettings {
  std::chrono::steady_clock::duration header_timeout = std::chrono::seconds(8);
  std::chrono::steady_clock::duration idle_timeout = std::chrono::seconds(45);
  std::chrono::steady_clock::duration shutdown_deadline = std::chrono::seconds(3);
  // Time to send a request's body once its header is in: ample for the largest body over
  // loopback, short enough that a stalled sender lets its connection go.
  std::chrono::steady_clock::duration body_timeout = std::chrono::seconds(20);
  // Connections that have not yet shown the session cookie; beyond this the oldest is closed,
  // so other local programs cannot crowd out the browser's connections.
  std::size_t max_unadmitted = 64;
  // After the last answer the server stops sending and reads (and drops) what the client still
  // sends, for at most this long and this much, before it closes: closing a socket with unread
  // bytes resets the connection, and the reset can destroy the answer before the client reads it.
  std::chrono::steady_clock::duration linger_time = std::chrono::seconds(2);
  std::uint64_t linger_limit = 1024 * 1024;
  std::uint32_t header_limit = 64 * 1024;
  std::uint64_t plain_body_limit = 1024 * 1024;  // bodies of requests outside "/api/"
};

class Server {
 public:
  // `service_pool` runs the archive service's blocking calls, off the I/O thread.
  Server(boost::asio::io_context& io, boost::asio::ip::tcp::acceptor acceptor, const Gate& gate,
         archive::Service& service, boost::asio::thread_pool& service_pool, ServerSettings settings = {});

  // Starts accepting. A serving error other than the shutdown escapes from io_context::run().
  void start();

  // Stops accepting, closes idle connections, lets requests in progress finish. Completes when
  // every connection has ended (true) or when the deadline expires first (false: the rest is
  // abandoned; the caller stops the io_context).
  boost::asio::awaitable<bool> shutdown();

 private:
  struct Connection {
    boost::beast::tcp_stream stream;
    bool idle = false;  // waiting for the first byte of a request
    // Its place among the connections that have not shown the session cookie; end() once one
    // of its requests has (or once it is closed).
    std::list<Connection*>::iterator waiting;
  };
  boost::asio::awaitable<void> accept_loop();
  boost::asio::awaitable<void> close(Connection& connection);
  boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket);
  boost::asio::awaitable<bool> answer(Connection& connection, boost::beast::flat_buffer& buffer,
                                      http::request_parser<http::string_body>& parser);
  boost::asio::awaitable<bool> send_file(Connection& connection, Route& route);
  boost::asio::awaitable<archive::ApiResponse> call_service(archive::ApiRequest request);
  void forget(Connection* connection);
  void hold_unadmitted(Connection& connection);
  void stop_waiting(Connection& connection);

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  const Gate& gate_;
  archive::Service& service_;
  boost::asio::thread_pool& service_pool_;
  const ServerSettings settings_;
  std::unordered_set<Connection*> connections_;  // the io_context runs on one thread
  std::list<Connection*> unadmitted_;            // oldest first
  bool shutting_down_ = false;
  boost::asio::steady_timer* all_closed_ = nullptr;  // wakes the shutdown when the last one ends
};

}  // namespace talven
