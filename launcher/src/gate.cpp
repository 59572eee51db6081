/*
 * Decides, from a request header alone, how the launcher answers. route() decodes the target's
 * path, checks Host, Origin and Sec-Fetch-Site against the launch state, then either redeems the
 * one-time start link or requires the session cookie, and finally picks the quit, information,
 * service or file answer. A failed check turns the Route's prepared response into a plain-text
 * refusal and returns at once with admitted still false. A file route gets only its headers here;
 * its body is streamed later from the entry opened through Gate::open. The header, path and
 * media-type helpers are also used by the server.
 */
#include "gate.hpp"

#include <boost/json.hpp>

#include <array>
#include <utility>

#include "platform/platform.hpp"

namespace talven {
namespace {

// Shared by the Host, Origin and fetch-metadata refusals, so all three look the same to the
// client.
constexpr std::string_view kLocalSessionRequired = "Sessione locale richiesta";
constexpr std::string_view kNoSession =
    "Sessione non valida: avviare TALVEN dal suo programma e aprire l’indirizzo di avvio che mostra.";
constexpr std::string_view kMethodRefused = "Metodo non consentito";
constexpr std::string_view kNotFound = "404 page not found";
// Sent with every file answer: connect-src 'self' limits the pages' fetches to this origin, and
// frame-ancestors 'self' lets only this origin frame them.
constexpr std::string_view kSecurityPolicy =
    "connect-src 'self'; form-action 'none'; object-src 'none'; frame-ancestors 'self'; base-uri 'self'";

// Matched exactly and case-sensitively against the path's last extension, dot included, before the
// system registry is asked; ".JS" misses here and falls through to the registry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kMediaTypes{{
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},
    {".png", "image/png"},
}};

// Compact JSON with "<", ">" and "&" escaped inside strings (they cannot occur elsewhere).
std::string html_safe_json(const boost::json::value& value) {
  std::string out;
  for (char c : boost::json::serialize(value)) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
  return out;
}

std::string information_answer() {
  // boost::json::object serializes in insertion order. "session" is always true because only
  // requests that passed the cookie check ever reach /api/info.
  boost::json::object info;  // keys in alphabetical order
  info["arch"] = platform::architecture();
  info["edition"] = "community";
  info["mode"] = "desktop";
  info["platform"] = platform::id();
  info["session"] = true;
  info["version"] = TALVEN_VERSION;
  // Built once by the Gate constructor and served unchanged, trailing line feed included.
  return html_safe_json(info) + "\n";
}

// Fetch metadata: a browser names where a request comes from. Only the application's own pages
// ("same-origin") and the user's own navigation ("none") may reach it; a page on another port of
// the loopback address counts as "same-site" and is refused like any other site.
bool foreign_fetch(const http::request_header<>& request) {
  // Every Sec-Fetch-Site field is checked, so a second field with another value is refused even if
  // the first says "same-origin"; a request without the header passes this check.
  const auto [begin, end] = request.equal_range("Sec-Fetch-Site");
  for (auto field = begin; field != end; ++field)
    if (field->value() != "same-origin" && field->value() != "none") return true;
  return false;
}

// Only a length mismatch returns early; for equal lengths every byte pair is XORed into diff with
// no early exit, so the time taken does not depend on where the first difference lies.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Only spaces and tabs are stripped, the whitespace that appears around cookie pairs.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of the first cookie called `name` over all Cookie headers.
std::optional<std::string_view> first_cookie(const http::request_header<>& request, std::string_view name) {
  // Each header is split at ';' and each pair at its first '='. For "a=1; tln_x=k" the pairs are
  // "a=1" and "tln_x=k". A pair without '=' is skipped. The returned view points into the request,
  // so it lives only as long as the request does.
  const auto [begin, end] = request.equal_range(http::field::cookie);
  for (auto field = begin; field != end; ++field) {
    std::string_view rest = field->value();
    while (!rest.empty()) {
      const auto cut = rest.find(';');
      std::string_view pair = trim(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      auto eq = pair.find('=');
      if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    }
  }
  return std::nullopt;
}

// Returns -1 for any non-hex character, which decode_path treats as a malformed escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void set_common_headers(Response& response) {
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
}

void set_plain_text(Response& response, http::status status, std::string_view message) {
  response.result(status);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set("X-Content-Type-Options", "nosniff");
  response.body().assign(message);
  response.body() += '\n';
  response.prepare_payload();
}

Response plain_text_response(http::status status, std::string_view message, unsigned version) {
  Response response;
  response.version(version);
  set_common_headers(response);
  set_plain_text(response, status, message);
  return response;
}

// Only %XX escapes are decoded: "%2F" becomes '/', '+' stays '+', and no "." or ".." segments are
// resolved here.
std::optional<std::string> decode_path(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out += raw[i];
      continue;
    }
    // An escape needs two characters after '%': in "ab%4" the '%' is at index 2, 2 + 2 = 4 is not
    // below the size 4, so the result is nullopt.
    if (i + 2 >= raw.size()) return std::nullopt;
    int high = hex_value(raw[i + 1]), low = hex_value(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example "%4a" gives 4 * 16 + 10 = 74.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string media_type(std::string_view path) {
  std::string_view extension;
  // find_last_of("/.") finds the last slash or dot; there is an extension only when it is a dot,
  // so "/app.min.js" yields ".js" while "/dir.v2/readme" has none because its slash comes last.
  if (auto cut = path.find_last_of("/."); cut != std::string_view::npos && path[cut] == '.')
    extension = path.substr(cut);
  if (extension.empty()) return "application/octet-stream";
  for (const auto& [known, type] : kMediaTypes)
    if (known == extension) return std::string(type);
  // An empty result means the registry does not know the extension either.
  std::string type = platform::registered_media_type(extension);
  if (type.empty()) return "application/octet-stream";
  // The archive's text files are UTF-8: say so, or browsers guess a legacy encoding.
  if (type.starts_with("text/") && type.find(';') == std::string::npos) type += "; charset=utf-8";
  return type;
}

// The information answer is computed once here, so every /api/info request serves the same bytes.
Gate::Gate(LaunchState& state) : state_(state), info_(information_answer()) {}

// Only the first cookie with the session's name counts; a later duplicate holding the right key
// does not admit the request.
bool Gate::has_session(const http::request_header<>& request) const {
  auto cookie = first_cookie(request, state_.cookie_name);
  return cookie && equal_in_constant_time(*cookie, state_.session_key);
}

Route Gate::route(const http::request_header<>& request) const {
  Route route;
  Response& response = route.response;
  // Version and common headers go on first so that every refusal below carries them.
  response.version(request.version());
  set_common_headers(response);

  const std::string_view target = request.target();
  // The query is split off before decoding, so an encoded "%3F" stays in the path as a literal
  // '?'.
  const auto question = target.find('?');
  auto path = decode_path(target.substr(0, question));
  // A malformed escape or a target that does not begin with '/' (an absolute URL or "*") gets 400
  // before any other check.
  if (!path || !path->starts_with('/')) {
    set_plain_text(response, http::status::bad_request, "Richiesta non valida");
    return route;
  }
  route.path = std::move(*path);
  if (question != std::string_view::npos) route.query = target.substr(question + 1);
  const std::string_view method = request.method_string();
  const std::string& p = route.path;

  if (request.count(http::field::host) != 1 || request[http::field::host] != state_.listen_address) {
    set_plain_text(response, http::status::forbidden, kLocalSessionRequired);
    return route;
  }
  // A missing or empty Origin passes; any other value must equal base_address exactly.
  if (auto origin = request.find(http::field::origin);
      origin != request.end() && !origin->value().empty() && origin->value() != state_.base_address) {
    set_plain_text(response, http::status::forbidden, kLocalSessionRequired);
    return route;
  }
  if (foreign_fetch(request)) {
    set_plain_text(response, http::status::forbidden, kLocalSessionRequired);
    return route;
  }
  // "/start/" is 7 characters, so the length test together with the prefix and suffix tests means
  // the rest of the path is exactly the token.
  if (method == "GET" && p.size() == 7 + state_.start_token.size() && p.starts_with("/start/") &&
      p.ends_with(state_.start_token)) {
    // compare_exchange_strong switches used from false to true for exactly one caller, even across
    // threads; a later visit to the link falls through to the cookie check and is refused unless
    // that browser already holds the cookie.
    bool expected = false;
    if (state_.used.compare_exchange_strong(expected, true)) {
      response.result(http::status::see_other);
      response.set(http::field::set_cookie,
                   state_.cookie_name + "=" + state_.session_key + "; Path=/; HttpOnly; SameSite=Strict");
      response.set(http::field::location, "/");
      response.set(http::field::content_type, "text/html; charset=utf-8");
      // Shown only by clients that do not follow the 303 redirect.
      response.body() = "<a href=\"/\">Apri TALVEN</a>.\n";
      response.prepare_payload();
      route.admitted = true;
      return route;
    }
  }
  if (!has_session(request)) {
    set_plain_text(response, http::status::forbidden, kNoSession);
    return route;
  }
  // Set before the method checks, so even a refused method on an admitted request leaves the
  // connection reusable and its body read.
  route.admitted = true;
  // Only the answer is prepared here; the server sends the quit signal after writing it.
  if (method == "POST" && p == "/api/quit") {
    route.kind = Route::Kind::quit;
    response.set(http::field::content_type, "application/json");
    response.body() = "{\"ok\":true}";
    response.prepare_payload();
    return route;
  }
  // HEAD gets the full body here; the server clears it before writing while Content-Length stays.
  if ((method == "GET" || method == "HEAD") && p == "/api/info") {
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.body() = info_;
    response.prepare_payload();
    return route;
  }
  // Every other method and path under "/api/" goes to the service; the response carries only its
  // version and common headers until the server replaces it with the service's answer.
  if (p.starts_with("/api/")) {
    route.kind = Route::Kind::service;
    return route;
  }
  // Outside "/api/" only GET and HEAD are served; anything else gets 403.
  if (method != "GET" && method != "HEAD") {
    set_plain_text(response, http::status::forbidden, kMethodRefused);
    return route;
  }
  return file_route(std::move(route));
}

Route Gate::file_route(Route route) const {
  Response& response = route.response;
  // "/" is served as "/index.html"; find yields null when the archive has no such path.
  route.entry = state_.files.find(route.path == "/" ? "/index.html" : route.path);
  if (!route.entry) {
    set_plain_text(response, http::status::not_found, kNotFound);
    return route;
  }
  route.kind = Route::Kind::file;
  response.result(http::status::ok);
  response.set(http::field::content_type, media_type(route.entry->name));
  response.set("Content-Security-Policy", kSecurityPolicy);
  // The body stays empty: Content-Length comes from the entry's size, and the server streams the
  // decompressed bytes and checks that exactly this many were sent.
  response.content_length(route.entry->size);
  return route;
}

}  // namespace talven
