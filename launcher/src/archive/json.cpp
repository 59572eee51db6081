#include "archive/json.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "archive/error.hpp"

namespace talven::archive {

json::value parse_json(std::string_view text) {
  json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::system::error_code ec;
  json::value value = json::parse(text, ec, {}, options);
  if (ec == json::error::too_deep) throw bad_request("Il contenuto inviato è annidato troppo in profondità.");
  if (ec) throw bad_request("Il contenuto inviato non è un JSON valido.");
  return value;
}

json::object parse_object(std::string_view text) {
  json::value value = parse_json(text);
  if (!value.is_object()) throw bad_request("Il contenuto inviato deve essere un oggetto JSON.");
  return std::move(value.as_object());
}

const json::object* member_object(const json::object& o, std::string_view key) {
  auto it = o.find(key);
  return it != o.end() && it->value().is_object() ? &it->value().as_object() : nullptr;
}

std::optional<std::string> member_string(const json::object& o, std::string_view key) {
  auto it = o.find(key);
  if (it == o.end() || !it->value().is_string()) return std::nullopt;
  return std::string(it->value().as_string());
}

std::optional<std::int64_t> member_integer(const json::object& o, std::string_view key, const std::string& message) {
  auto it = o.find(key);
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  const json::value& v = it->value();
  if (v.is_int64()) return v.as_int64();
  if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(v.as_uint64());
  if (v.is_double() && std::isfinite(v.as_double()) && std::trunc(v.as_double()) == v.as_double() &&
      std::fabs(v.as_double()) < 9e15)
    return static_cast<std::int64_t>(v.as_double());
  throw bad_request(message);
}

std::string json_string(std::string_view text) { return json::serialize(json::string_view(text.data(), text.size())); }

std::string now_iso() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

}  // namespace talven::archive
