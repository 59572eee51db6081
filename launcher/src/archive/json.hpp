#pragma once
// JSON in the archive: parsing untrusted text with limits, answers, clock.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talven::archive {

namespace json = boost::json;

// Nesting of arrays and objects allowed in a request body. A value stored from a body (a dossier,
// a record's data) therefore holds at most kMaxJsonDepth - 1 levels of its own.
inline constexpr std::size_t kMaxJsonDepth = 200;
inline constexpr std::size_t kMaxStoredDepth = kMaxJsonDepth - 1;

// Parses client text; malformed text, text nested deeper than `max_depth` or a number beyond the
// range of a finite double (which no JSON reader could read back once written) is a 400 ApiError.
json::value parse_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);
json::object parse_object(std::string_view text);  // additionally requires an object

// Levels of nested arrays and objects in `value` (0 for a scalar).
std::size_t nesting_depth(const json::value& value);

// Optional members of an object, with their expected kind.
const json::object* member_object(const json::object& o, std::string_view key);
std::optional<std::string> member_string(const json::object& o, std::string_view key);
// A whole number (also written as 3.0); nullopt when missing; 400 with `message` when of another kind.
std::optional<std::int64_t> member_integer(const json::object& o, std::string_view key, const std::string& message);

std::string json_string(std::string_view text);  // the text as a JSON string literal

std::string now_iso();  // ISO 8601 UTC with milliseconds and "Z"

}  // namespace talven::archive
