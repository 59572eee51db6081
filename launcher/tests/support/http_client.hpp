#pragma once
// A small synchronous HTTP/1.1 client over loopback for tests (Boost.Beast underneath, every
// call bounded by a time-out so a misbehaving server fails the test instead of hanging it).

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talven::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpRequest(std::string method_ = "GET", std::string target_ = "/", Headers headers_ = {}, std::string body_ = {})
      : method(std::move(method_)), target(std::move(target_)), headers(std::move(headers_)), body(std::move(body_)) {}
  std::string method;
  std::string target;
  Headers headers;  // sent as given, in order (repeat a name to send it twice)
  std::string body;
};

struct HttpResponse {
  unsigned status = 0;
  Headers headers;
  std::string body;
  bool complete = true;  // false when the connection ended before the whole body arrived

  // First value of the named header (case-insensitive), or "" when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

constexpr std::chrono::seconds kDefaultTimeout{20};

// One connection to 127.0.0.1:port; requests may follow each other on it (keep-alive).
class HttpConnection {
 public:
  explicit HttpConnection(std::uint16_t port, std::chrono::steady_clock::duration timeout = kDefaultTimeout);

  // Sends `request` (adding Content-Length when it has a body) and reads the answer. Throws
  // std::runtime_error when the connection fails or closes before an answer header arrives.
  HttpResponse send(const HttpRequest& request);

  // Raw access for malformed or partial requests.
  void write_raw(std::string_view bytes);
  // Reads the answer to a request sent earlier (HEAD answers need `head`).
  HttpResponse read_response(bool head = false);
  // Reads what the server still sends until it closes the connection (or the time-out).
  std::string read_until_closed();
  // True when the server has closed the connection (waits up to `wait` for it).
  bool closed_by_server(std::chrono::steady_clock::duration wait);
  // Reads the answer header only; the body stays unread on the connection.
  HttpResponse read_header();
  // Reads up to `count` body bytes after read_header(); fewer when the connection ends.
  std::string read_body_bytes(std::size_t count);
  void close();
  // Drops the connection with a reset, as a crashed client would.
  void abort();

 private:
  template <typename Operation>
  boost::system::error_code run(Operation&& operation);

  boost::asio::io_context io_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::chrono::steady_clock::duration timeout_;
};

// One request on a fresh connection.
HttpResponse http_request(std::uint16_t port, const HttpRequest& request);

}  // namespace talven::test
