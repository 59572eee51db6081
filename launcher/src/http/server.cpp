/*
 * Runs the loopback HTTP/1.1 server as coroutines on one io_context. accept_loop spawns a serve
 * task per socket; serve reads each request header under time limits and hands it to answer, which
 * takes a Route from the Gate, reads the body only for admitted requests, and writes a reply, a
 * streamed file or the archive service's result. Blocking service calls run on the thread pool and
 * resume on the connection's executor. Each Connection lives in its serve frame and is registered
 * in connections_ and unadmitted_, and a scope guard removes it from both when serve ends.
 * shutdown() closes the acceptor, cancels idle reads and waits on a timer that forget() cancels
 * once the last connection is gone.
 */
#include "http/server.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <vector>

namespace talven {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Completions arrive as (error_code, results...) tuples instead of exceptions, so each await
// checks its own ec.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kChunk = 64 * 1024;

// Accept failures that pass once the system has recovered (descriptors, buffers, a peer gone).
bool temporary(const error_code& ec) {
  // Any accept error not listed here ends accept_loop with an exception.
  return ec == asio::error::connection_aborted || ec == asio::error::no_descriptors ||
         ec == boost::system::errc::too_many_files_open_in_system || ec == asio::error::no_buffer_space ||
         ec == asio::error::no_memory || ec == asio::error::interrupted;
}

// status is a plain number so the service's status passes through unchanged; prepare_payload sets
// Content-Length from the body.
Response json_response(unsigned status, std::string body, unsigned version) {
  Response response;
  response.version(version);
  set_common_headers(response);
  response.result(status);
  response.set(http::field::content_type, "application/json; charset=utf-8");
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

}  // namespace

// The acceptor is moved in; the gate, service and pool are held by reference and must outlive the
// server.
Server::Server(asio::io_context& io, tcp::acceptor acceptor, const Gate& gate, archive::Service& service,
               asio::thread_pool& service_pool, ServerSettings settings)
    : io_(io),
      acceptor_(std::move(acceptor)),
      gate_(gate),
      service_(service),
      service_pool_(service_pool),
      settings_(settings) {}

void Server::start() {
  // Rethrowing inside the completion handler is what carries an accept failure out of
  // io_context::run(); a null pointer means the loop returned through shutdown.
  asio::co_spawn(io_, accept_loop(), [](std::exception_ptr error) {
    if (error) std::rethrow_exception(error);
  });
}

asio::awaitable<void> Server::accept_loop() {
  for (;;) {
    auto [ec, socket] = co_await acceptor_.async_accept(use_tuple);
    // Checked before the error: closing the acceptor in shutdown() makes the pending accept fail,
    // and this returns instead of throwing.
    if (shutting_down_) co_return;
    if (ec && temporary(ec)) {
      // A 50 ms pause before retrying keeps exhausted descriptors or memory from turning the loop
      // into a busy spin.
      asio::steady_timer pause(io_, std::chrono::milliseconds(50));
      co_await pause.async_wait(use_tuple);
      continue;
    }
    if (ec) throw boost::system::system_error(ec, "Il server locale ha smesso di accettare connessioni");
    asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> Server::serve(tcp::socket socket) {
  // waiting starts at end() so that hold_unadmitted can give the connection its place in the list.
  Connection connection{beast::tcp_stream(std::move(socket)), false, unadmitted_.end()};
  connections_.insert(&connection);
  hold_unadmitted(connection);
  // Its destructor runs on every way out of serve, so forget() always removes the connection from
  // both sets.
  struct Forget {
    Server* server;
    Connection* connection;
    ~Forget() { server->forget(connection); }
  } forget{this, &connection};

  beast::flat_buffer buffer;
  // The first request's header must arrive within the header time from the connection's start;
  // later ones may wait the idle time for their first byte, then have the header time.
  connection.stream.expires_after(settings_.header_timeout);
  for (bool first = true;; first = false) {
    // A new read starts only when the buffer is empty; bytes of a pipelined request already in the
    // buffer go straight to the parser without the idle wait.
    if (buffer.size() == 0) {
      if (shutting_down_) break;
      if (!first) connection.stream.expires_after(settings_.idle_timeout);
      // shutdown() cancels only connections flagged here, that is, those waiting for the first
      // byte of a request.
      connection.idle = true;
      auto [ec, n] = co_await connection.stream.async_read_some(buffer.prepare(4096), use_tuple);
      connection.idle = false;
      if (ec) break;
      buffer.commit(n);
      if (!first) connection.stream.expires_after(settings_.header_timeout);
    }
    // A fresh parser per request; each one parses a single message.
    http::request_parser<http::string_body> parser;
    parser.header_limit(settings_.header_limit);
    parser.body_limit(boost::none);  // checked once the gate has chosen the route
    auto [ec, n] = co_await http::async_read_header(connection.stream, buffer, parser, use_tuple);
    // Only the parser's own errors get an answer; end_of_stream (client closed between requests),
    // partial_message (closed mid-header), socket errors and time-outs, which belong to other
    // categories, end the connection silently.
    if (ec) {
      if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message) {
        auto answer = plain_text_response(
            ec == http::error::header_limit ? http::status::request_header_fields_too_large : http::status::bad_request,
            ec == http::error::header_limit ? "Intestazioni della richiesta troppo grandi" : "Richiesta non valida");
        // After a malformed header the stream cannot be resynchronized, so this answer is the
        // last.
        answer.keep_alive(false);
        co_await http::async_write(connection.stream, answer, use_tuple);
      }
      break;
    }
    // The header timer is lifted; answer sets its own timer while it reads the body.
    connection.stream.expires_never();
    if (!co_await answer(connection, buffer, parser)) break;
  }
  // Every way out of the loop ends here, so each connection gets the same closing sequence.
  co_await close(connection);
}

asio::awaitable<void> Server::close(Connection& connection) {
  error_code ignored;
  // During shutdown the drain is skipped so the deadline is not spent on linger_time.
  if (!shutting_down_) {
    connection.stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    connection.stream.expires_after(settings_.linger_time);
    std::vector<char> sink(16 * 1024);
    // The drain stops at linger_limit dropped bytes or at any error, including the linger timer's
    // expiry and the client's own close.
    for (std::uint64_t dropped = 0; dropped < settings_.linger_limit;) {
      auto [ec, n] = co_await connection.stream.async_read_some(asio::buffer(sink), use_tuple);
      if (ec) break;
      dropped += n;
    }
  }
  connection.stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  connection.stream.close();
}

asio::awaitable<bool> Server::answer(Connection& connection, beast::flat_buffer& buffer,
                                     http::request_parser<http::string_body>& parser) {
  const auto& request = parser.get();
  // The gate sees only the header; the body has not been read yet.
  Route route = gate_.route(request.base());
  const bool head = request.method_string() == "HEAD";
  // A refused request is answered from its header; its body is never read, so the connection
  // cannot be used again.
  bool keep_alive = request.keep_alive() && route.admitted;
  // Once admitted, a connection leaves the unadmitted list for good and can no longer be evicted
  // by newcomers.
  if (route.admitted) stop_waiting(connection);

  const bool to_service = route.kind == Route::Kind::service;
  const std::uint64_t limit = to_service ? service_.body_limit() : settings_.plain_body_limit;
  // A declared Content-Length over the limit is refused without reading; a chunked body has no
  // declared length and is caught by body_limit while it is read.
  bool too_large = parser.content_length() && *parser.content_length() > limit;
  // is_done() is already true for a request without a body, such as a GET without Content-Length.
  if (route.admitted && !too_large && !parser.is_done()) {
    connection.stream.expires_after(settings_.body_timeout);
    // 100-continue is sent only for service routes, after the size check has passed, so a client
    // that waits for it sends its body only when it will be read.
    if (to_service && beast::iequals(request[http::field::expect], "100-continue")) {
      http::response<http::empty_body> go_on{http::status::continue_, request.version()};
      auto [ec, n] = co_await http::async_write(connection.stream, go_on, use_tuple);
      if (ec) co_return false;
    }
    parser.body_limit(limit);
    auto [ec, n] = co_await http::async_read(connection.stream, buffer, parser, use_tuple);
    connection.stream.expires_never();
    // A body that grows past the limit while being read is handled like an oversized declared
    // length.
    if (ec == http::error::body_limit) {
      too_large = true;
    } else if (ec) {
      co_return false;
    }
  }
  // For a route other than service the gate's own answer is still sent, but the connection then
  // closes.
  if (too_large) {
    keep_alive = false;  // the rest of the body is never read
    if (to_service) {
      route.kind = Route::Kind::reply;
      route.response = json_response(413, R"({"error":"La richiesta supera la dimensione massima consentita."})",
                                     request.version());
    }
  } else if (to_service) {
    // The X-TLN header equal to "desktop" becomes the request's flag; the body is moved out of the
    // parser.
    archive::ApiRequest call{
        std::string(request.method_string()), route.path, route.query,
        std::string(request[http::field::content_type]), request["X-TLN"] == "desktop", std::move(parser.get().body())};
    archive::ApiResponse result = co_await call_service(std::move(call));
    route.response = json_response(result.status, std::move(result.body), request.version());
  }

  // Once shutdown has started every answer carries Connection: close.
  route.response.keep_alive(keep_alive && !shutting_down_);
  // A HEAD request for a file falls through: its headers, with the entry's Content-Length, are
  // written below without a body.
  if (route.kind == Route::Kind::file && !head) co_return co_await send_file(connection, route);
  if (head) route.response.body().clear();  // Content-Length stays that of the full answer
  auto [ec, n] = co_await http::async_write(connection.stream, route.response, use_tuple);
  if (ec) co_return false;
  // The quit signal goes out only after the answer was written successfully.
  if (route.kind == Route::Kind::quit) gate_.send_quit();
  // Tells serve whether to read another request on this connection.
  co_return keep_alive && !shutting_down_;
}

asio::awaitable<bool> Server::send_file(Connection& connection, Route& route) {
  auto entry = gate_.open(*route.entry);
  // If the entry cannot be opened, the prepared headers become a 500 plain-text answer with its
  // own Content-Length.
  if (!entry) {
    set_plain_text(route.response, http::status::internal_server_error, "Risorsa non disponibile");
    auto [ec, n] = co_await http::async_write(connection.stream, route.response, use_tuple);
    co_return !ec && route.response.keep_alive();
  }
  // Only the header is serialized here, with Content-Length taken from the entry's size; the body
  // bytes are written raw to the stream below.
  http::response<http::empty_body> header{std::move(route.response.base())};
  http::response_serializer<http::empty_body> serializer{header};
  if (auto [ec, n] = co_await http::async_write_header(connection.stream, serializer, use_tuple); ec) co_return false;

  // Inflate and send chunk by chunk; a damaged entry or a vanished client ends the answer
  // where it stands, and the connection with it.
  std::vector<char> chunk(kChunk);
  std::uint64_t sent = 0;
  for (;;) {
    const std::int64_t count = entry->read(chunk);
    // A count of 0 ends the stream and a negative count is a read error. The connection stays
    // usable only if exactly Content-Length bytes went out: with a size of 1000 and the stream
    // ending after 900, this returns false and the connection closes.
    if (count <= 0) co_return count == 0 && sent == route.entry->size && header.keep_alive() && !shutting_down_;
    auto [ec, n] = co_await asio::async_write(connection.stream, asio::buffer(chunk.data(), count), use_tuple);
    if (ec) co_return false;
    sent += n;
  }
}

asio::awaitable<archive::ApiResponse> Server::call_service(archive::ApiRequest request) {
  // The call runs on the pool; its answer is handed back on the connection's own executor.
  auto initiate = [this](auto handler, archive::ApiRequest call) {
    // The work guard keeps the connection's executor counting outstanding work until the answer is
    // posted back to it.
    auto work = asio::make_work_guard(handler);
    asio::post(service_pool_, [this, call = std::move(call), handler = std::move(handler), work = std::move(work)]() mutable {
      archive::ApiResponse response;
      try {
        // An exception from the service becomes a 500 JSON answer instead of leaving the pool
        // thread.
        response = service_.handle(call);
      } catch (const std::exception&) {
        response = {500, R"({"error":"Errore interno del servizio archivio."})"};
      }
      // Posting to the handler's executor resumes the coroutine on the I/O thread, the only thread
      // that touches connections_ and unadmitted_.
      auto executor = work.get_executor();
      asio::post(executor, [handler = std::move(handler), response = std::move(response)]() mutable {
        std::move(handler)(std::move(response));
      });
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(archive::ApiResponse)>(
      initiate, asio::use_awaitable, std::move(request));
}

asio::awaitable<bool> Server::shutdown() {
  // The flag is set first so every loop that wakes after the cancellations below sees it and
  // stops.
  shutting_down_ = true;
  error_code ignored;
  acceptor_.close(ignored);
  // Busy connections are left to finish their request, whose answer then carries Connection:
  // close.
  for (Connection* connection : connections_)
    if (connection->idle) connection->stream.cancel();
  if (connections_.empty()) co_return true;
  asio::steady_timer deadline(io_, settings_.shutdown_deadline);
  // forget() cancels this timer when the last connection ends, giving operation_aborted and true;
  // if the deadline expires first, ec is success and the result is false.
  all_closed_ = &deadline;
  auto [ec] = co_await deadline.async_wait(use_tuple);
  all_closed_ = nullptr;
  co_return ec == asio::error::operation_aborted;
}

void Server::hold_unadmitted(Connection& connection) {
  // New connections go to the back, so the front is always the oldest; with max_unadmitted 64, the
  // 65th connection closes the first.
  connection.waiting = unadmitted_.insert(unadmitted_.end(), &connection);
  if (unadmitted_.size() <= settings_.max_unadmitted) return;
  // Closing the socket ends whatever the oldest one waits for; its task then ends by itself.
  Connection* oldest = unadmitted_.front();
  stop_waiting(*oldest);
  // The pending read or write in that connection's serve then fails, and its guard removes it from
  // connections_.
  oldest->stream.close();
}

void Server::stop_waiting(Connection& connection) {
  // Returning early on end() lets this be called more than once for the same connection.
  if (connection.waiting == unadmitted_.end()) return;
  unadmitted_.erase(connection.waiting);
  connection.waiting = unadmitted_.end();
}

void Server::forget(Connection* connection) {
  stop_waiting(*connection);
  connections_.erase(connection);
  // all_closed_ is set only while shutdown() waits, so this cancels nothing in normal operation.
  if (all_closed_ && connections_.empty()) all_closed_->cancel();
}

}  // namespace talven
