#pragma once
// The request gate: decides, from a request's header alone, what answers it.

#include <boost/beast/http.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "launch_state.hpp"

namespace talven {

namespace http = boost::beast::http;
using Response = http::response<http::string_body>;

struct Route {
  enum class Kind {
    reply,    // `response` is the complete answer (without its body for HEAD)
    quit,     // write `response`, then send the quit signal
    service,  // the archive service answers `path` + `query` (with the body read)
    file,     // `response` carries the headers; the body is `entry`'s decompressed stream (not for HEAD)
  };
  Kind kind = Kind::reply;
  Response response;
  std::string path;   // decoded request path
  std::string query;  // raw query text
  const ArchiveEntry* entry = nullptr;
  // True once the request has shown the session cookie (or taken the start link). A request that
  // is not admitted is answered from its header alone: its body is never read and its connection
  // is closed after the answer.
  bool admitted = false;
};

class Gate {
 public:
  explicit Gate(LaunchState& state);
  Route route(const http::request_header<>& request) const;
  // Opens the decompressed stream of a file route's entry; null when it cannot be opened.
  std::unique_ptr<EntryStream> open(const ArchiveEntry& entry) const { return state_.files.open(entry); }
  // Sent after the quit answer has been written.
  void send_quit() const { state_.quit.send(); }

 private:
  bool has_session(const http::request_header<>& request) const;
  Route file_route(Route route) const;

  LaunchState& state_;
  std::string info_;  // the information answer, fixed at start-up
};

// The headers every answer carries.
void set_common_headers(Response& response);
// Turns `response` into a plain-text answer: `message` and a line feed.
void set_plain_text(Response& response, http::status status, std::string_view message);
// A complete plain-text answer with the common headers (for answers outside the gate).
Response plain_text_response(http::status status, std::string_view message, unsigned version = 11);

// Decodes %XX escapes of a request path; nullopt when an escape is malformed.
std::optional<std::string> decode_path(std::string_view raw);
// Content type of an archive path: the fixed table, else the system registry, else binary.
std::string media_type(std::string_view path);

}  // namespace talven
