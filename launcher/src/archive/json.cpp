/*
 * Parses request bodies into Boost.JSON values through a custom handler that re-reads fractional
 * numbers with std::from_chars and refuses numbers too large for a double. The other functions
 * read typed members out of parsed objects, measure nesting, quote strings and format the current
 * UTC time. parse_json is the entry point, and the helpers work on its results.
 */
#include "archive/json.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "archive/error.hpp"

namespace talven::archive {

namespace {

using boost::system::error_code;

// Builds values like Boost.JSON's own parser, except for numbers with a fraction or an exponent:
// its fast conversion may land one unit in the last place away from the nearest double, and a
// stored result must come back exactly as the page computed it. Those numbers are converted
// again from their text with std::from_chars, which always rounds correctly. A number too large
// for a finite double stops the parse: written back it would be the bare word Infinity.
struct ExactNumbers {
  // basic_parser reads these limits from its handler; each is set to the largest its container
  // allows.
  static constexpr std::size_t max_object_size = json::object::max_size();
  static constexpr std::size_t max_array_size = json::array::max_size();
  static constexpr std::size_t max_key_size = json::string::max_size();
  static constexpr std::size_t max_string_size = json::string::max_size();

  json::value_stack st;
  // Filled by on_number_part and completed by the final call; on_int64 and on_uint64 only clear
  // it, because their values need no second reading.
  std::string number;  // the text of a number split across input parts
  bool out_of_range = false;

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) { return true; }
  bool on_object_end(std::size_t n, error_code&) { st.push_object(n); return true; }
  bool on_array_begin(error_code&) { return true; }
  bool on_array_end(std::size_t n, error_code&) { st.push_array(n); return true; }
  bool on_key_part(json::string_view s, std::size_t, error_code&) { st.push_chars(s); return true; }
  bool on_key(json::string_view s, std::size_t, error_code&) { st.push_key(s); return true; }
  bool on_string_part(json::string_view s, std::size_t, error_code&) { st.push_chars(s); return true; }
  bool on_string(json::string_view s, std::size_t, error_code&) { st.push_string(s); return true; }
  bool on_number_part(json::string_view s, error_code&) { number.append(s.data(), s.size()); return true; }
  bool on_int64(std::int64_t i, json::string_view, error_code&) { number.clear(); st.push_int64(i); return true; }
  bool on_uint64(std::uint64_t u, json::string_view, error_code&) { number.clear(); st.push_uint64(u); return true; }
  bool on_double(double d, json::string_view s, error_code& error) {
    number.append(s.data(), s.size());
    double exact = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), exact);
    // When from_chars fails or stops before the end of the text, the parser's own value d is kept.
    const double value = ec == std::errc() && end == number.data() + number.size() ? exact : d;
    number.clear();
    // A literal such as 1e400 comes out as infinity here; the flag lets parse_json report it apart
    // from other syntax errors.
    if (!std::isfinite(value)) {
      out_of_range = true;
      error = json::error::exponent_overflow;
      return false;
    }
    st.push_double(value);
    return true;
  }
  bool on_bool(bool b, error_code&) { st.push_bool(b); return true; }
  bool on_null(error_code&) { st.push_null(); return true; }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }
};

}  // namespace

json::value parse_json(std::string_view text, std::size_t max_depth) {
  json::parse_options options;
  options.max_depth = max_depth;
  json::basic_parser<ExactNumbers> parser(options);
  // The value stack must be reset before the first push.
  parser.handler().st.reset();
  error_code ec;
  // Passing false for "more" marks this as the whole input, so an unfinished document is an error;
  // text left over after a complete value becomes extra_data.
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (!ec && used < text.size()) ec = json::error::extra_data;
  // Depth is checked first and the number flag second, because an overflow also sets ec; every
  // other error is the generic 400.
  if (ec == json::error::too_deep) throw bad_request("Il contenuto inviato è annidato troppo in profondità.");
  if (parser.handler().out_of_range)
    throw bad_request("Il contenuto inviato contiene un numero troppo grande per essere conservato.");
  if (ec) throw bad_request("Il contenuto inviato non è un JSON valido.");
  return parser.handler().st.release();
}

json::object parse_object(std::string_view text) {
  json::value value = parse_json(text);
  if (!value.is_object()) throw bad_request("Il contenuto inviato deve essere un oggetto JSON.");
  return std::move(value.as_object());
}

std::size_t nesting_depth(const json::value& value) {
  std::size_t inner = 0;
  if (const json::object* o = value.if_object()) {
    for (const auto& member : *o) inner = std::max(inner, nesting_depth(member.value()));
  } else if (const json::array* a = value.if_array()) {
    for (const json::value& element : *a) inner = std::max(inner, nesting_depth(element));
  } else {
    return 0;
  }
  // A scalar is 0, and each array or object adds one over its deepest member: {"a":[1]} is 2.
  return inner + 1;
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
  // An explicit null counts as missing.
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  const json::value& v = it->value();
  if (v.is_int64()) return v.as_int64();
  if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(v.as_uint64());
  // Doubles are accepted only when whole and below 9e15, which is under 2^53, so every such
  // integer is exact: 3.0 gives 3, while 3.5 or 1e16 give the 400.
  if (v.is_double() && std::isfinite(v.as_double()) && std::trunc(v.as_double()) == v.as_double() &&
      std::fabs(v.as_double()) < 9e15)
    return static_cast<std::int64_t>(v.as_double());
  throw bad_request(message);
}

std::string json_string(std::string_view text) { return json::serialize(json::string_view(text.data(), text.size())); }

std::string now_iso() {
  using namespace std::chrono;
  // Flooring to milliseconds makes subseconds count milliseconds, so %03d prints exactly three
  // digits; the time of day is the distance from the start of the UTC day.
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

}  // namespace talven::archive
