#include "support/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>

#include <stdexcept>

namespace talven::test {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using error_code = boost::system::error_code;

// Returns the value of the first matching header, compared case-insensitively. A missing header
// and an empty value both give "", which is why has_header counts instead.
std::string HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (beast::iequals(key, name)) return value;
  return {};
}

bool HttpResponse::has_header(std::string_view name) const { return header_count(name) > 0; }

std::size_t HttpResponse::header_count(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& entry : headers) count += beast::iequals(entry.first, name) ? 1 : 0;
  return count;
}

// The constructor connects at once and throws std::runtime_error when the connection fails or
// times out. Tests use that throw to show that nothing listens on a port any more.
HttpConnection::HttpConnection(std::uint16_t port, std::chrono::steady_clock::duration timeout)
    : stream_(io_), timeout_(timeout) {
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  if (auto ec = run([&](auto done) { stream_.async_connect(endpoint, done); }))
    throw std::runtime_error("connessione a 127.0.0.1:" + std::to_string(port) + " non riuscita: " + ec.message());
}

// Runs one asynchronous operation to completion under the time-out.
template <typename Operation>
error_code HttpConnection::run(Operation&& operation) {
  // would_block is kept only if the completion handler never ran. expires_after makes the stream
  // cancel the operation with a time-out error once timeout_ has passed.
  error_code result = asio::error::would_block;
  stream_.expires_after(timeout_);
  operation([&](error_code ec, auto&&...) { result = ec; });
  // An io_context whose run has returned stays stopped, so without restart every operation after
  // the first would never run.
  io_.restart();
  io_.run();
  return result;
}

// Sends the bytes exactly as given, with no framing added, and throws if they cannot all be
// written before the time-out.
void HttpConnection::write_raw(std::string_view bytes) {
  if (auto ec = run([&](auto done) { asio::async_write(stream_, asio::buffer(bytes.data(), bytes.size()), done); }))
    throw std::runtime_error("invio non riuscito: " + ec.message());
}

namespace {

// Copies status, header fields in order, and whatever body the parser holds, even when only part
// of the body arrived.
HttpResponse convert(http::response_parser<http::string_body>& parser) {
  HttpResponse response;
  const auto& message = parser.get();
  response.status = message.result_int();
  for (const auto& field : message) response.headers.emplace_back(field.name_string(), field.value());
  response.body = message.body();
  return response;
}

}  // namespace

// Builds the request line and headers from the HttpRequest, then reads one response on the same
// connection.
HttpResponse HttpConnection::send(const HttpRequest& request) {
  std::string text = request.method + " " + request.target + " HTTP/1.1\r\n";
  bool has_length = false;
  for (const auto& [name, value] : request.headers) {
    text += name + ": " + value + "\r\n";
    // A caller-supplied Content-Length or Transfer-Encoding stops send from adding its own length,
    // so tests can frame bodies themselves.
    has_length = has_length || beast::iequals(name, "Content-Length") || beast::iequals(name, "Transfer-Encoding");
  }
  // Content-Length is added only for a non-empty body. For example, a body of "{}" adds
  // "Content-Length: 2".
  if (!request.body.empty() && !has_length) text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  text += "\r\n" + request.body;
  write_raw(text);
  // HEAD answers carry no body even when Content-Length is set, so the parser is told to skip it.
  return read_response(request.method == "HEAD");
}

HttpResponse HttpConnection::read_response(bool head) {
  http::response_parser<http::string_body> parser;
  // Removing the limit lets the 48 MiB test download parse, which Beast's default body limit would
  // stop.
  parser.body_limit(boost::none);
  parser.skip(head);
  error_code ec = run([&](auto done) { http::async_read(stream_, buffer_, parser, done); });
  // An error before the header ends throws. An error after it returns what arrived, with complete
  // set to false, as the damaged-entry test expects.
  if (ec && !parser.is_header_done()) throw std::runtime_error("risposta non ricevuta: " + ec.message());
  HttpResponse response = convert(parser);
  response.complete = !ec;
  return response;
}

HttpResponse HttpConnection::read_header() {
  http::response_parser<http::string_body> parser;
  parser.body_limit(boost::none);
  if (auto ec = run([&](auto done) { http::async_read_header(stream_, buffer_, parser, done); }))
    throw std::runtime_error("intestazione non ricevuta: " + ec.message());
  HttpResponse response = convert(parser);
  // Only the header was read, so the body is left on the connection for read_body_bytes.
  response.complete = false;
  return response;
}

std::string HttpConnection::read_body_bytes(std::size_t count) {
  std::string out;
  // Bytes that the header read already pulled past the header are handed out first, so none are
  // lost or read twice.
  const std::size_t buffered = std::min(count, buffer_.size());
  out.append(static_cast<const char*>(buffer_.data().data()), buffered);
  buffer_.consume(buffered);
  if (out.size() < count) {
    std::string rest(count - out.size(), '\0');
    std::size_t got = 0;
    // Errors are ignored here. If the connection ends early, only the bytes that actually arrived
    // (got) are kept, so the result can be shorter than count.
    run([&](auto done) {
      asio::async_read(stream_, asio::buffer(rest), [&, done](error_code ec, std::size_t n) mutable {
        got = n;
        done(ec);
      });
    });
    out.append(rest, 0, got);
  }
  return out;
}

// Returns buffered bytes plus everything read until any error, whether end of stream, reset or
// time-out.
std::string HttpConnection::read_until_closed() {
  std::string out(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  buffer_.consume(buffer_.size());
  for (;;) {
    char chunk[16384];
    std::size_t got = 0;
    error_code ec = run([&](auto done) {
      stream_.async_read_some(asio::buffer(chunk), [&, done](error_code e, std::size_t n) mutable {
        got = n;
        done(e);
      });
    });
    out.append(chunk, got);
    if (ec) return out;
  }
}

// Waits up to wait for one byte. Only end of stream or a reset counts as closed, so a time-out or
// an arriving byte gives false. timeout_ is restored after the read.
bool HttpConnection::closed_by_server(std::chrono::steady_clock::duration wait) {
  const auto saved = timeout_;
  timeout_ = wait;
  char byte;
  error_code ec = run([&](auto done) { stream_.async_read_some(asio::buffer(&byte, 1), done); });
  timeout_ = saved;
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

void HttpConnection::close() {
  error_code ignored;
  // Shuts down both directions, which sends an orderly FIN, before closing; errors from an already
  // dead socket are ignored.
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

void HttpConnection::abort() {
  error_code ignored;
  // A linger of zero makes close reset the connection instead of ending it gracefully, for the
  // tests of clients that vanish mid-download.
  stream_.socket().set_option(asio::socket_base::linger(true, 0), ignored);
  stream_.close();
}

// Opens a connection just for one request and closes it when the function returns.
HttpResponse http_request(std::uint16_t port, const HttpRequest& request) {
  HttpConnection connection(port);
  return connection.send(request);
}

}  // namespace talven::test
