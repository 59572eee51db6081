/*
 * Checks and builds the names that come from clients. Ids and record keys must match strict
 * character patterns, counts are plain digit strings, new ids are random UUIDs, and export names
 * are reduced to one portable file name segment.
 */
#include "archive/names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <span>
#include <cstddef>

#include "platform/platform.hpp"

namespace talven::archive {

namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The first character must be a letter or digit, so an id or key can never begin with '-', '.' or
// '/'.
bool matches(std::string_view s, std::size_t max, std::string_view extra) {
  if (s.empty() || s.size() > max || !ascii_alnum(s.front())) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return ascii_alnum(c) || extra.find(c) != std::string_view::npos; });
}

constexpr std::size_t kMaxBaseBytes = 150;  // leaves room for a counter and ".json" under common limits

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool reserved_device(std::string_view base) {
  // Windows reserves these device names whatever extension follows, so only the part before the
  // first dot counts, with trailing blanks removed: "aux.txt" matches and becomes "_aux.txt".
  std::string stem = lower_ascii(base.substr(0, base.find('.')));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
  static constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
  if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9';
}

void strip_trailing_dots_and_blanks(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

// Cuts at most `max` bytes without splitting a UTF-8 sequence.
void cut_utf8(std::string& s, std::size_t max) {
  if (s.size() <= max) return;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
}

}  // namespace

bool valid_project_id(std::string_view id) { return matches(id, 64, "-_"); }
std::optional<std::int64_t> parse_count(std::string_view text) {
  // At most eighteen digits keeps the value below 10^18, inside int64, so from_chars cannot
  // overflow.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool valid_recovery_id(std::string_view id) { return matches(id, 64, "-_"); }

bool valid_record_key(std::string_view key) {
  return matches(key, 128, "._:/-") && key.find("..") == std::string_view::npos && key.back() != '/';
}

std::string new_id() {
  std::array<unsigned char, 16> b{};
  platform::random_bytes(std::as_writable_bytes(std::span(b)));
  // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10, the variant bits of
  // a random UUID; dashes go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 layout.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

std::string export_file_name(std::string_view requested) {
  std::size_t slash = requested.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? requested : requested.substr(slash + 1);
  std::string name;
  for (char c : last) {
    auto u = static_cast<unsigned char>(c);
    bool forbidden = u < 0x20 || u == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    name += forbidden ? '_' : c;
  }
  // Blanks at the start, trailing dots and blanks, and a ".json" the caller already wrote.
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
  strip_trailing_dots_and_blanks(name);
  // Example: "a/b\Report.JSON" keeps "Report.JSON", drops the extension whatever its case, and
  // ends as "Report.json".
  if (name.size() >= 5 && lower_ascii(name.substr(name.size() - 5)) == ".json") name.resize(name.size() - 5);
  cut_utf8(name, kMaxBaseBytes);
  // The cut may leave a trailing dot or blank, so the strip is repeated; a name left empty becomes
  // "Fascicolo".
  strip_trailing_dots_and_blanks(name);
  if (name.empty()) name = "Fascicolo";
  if (reserved_device(name)) name = "_" + name;
  return name + ".json";
}

}  // namespace talven::archive
