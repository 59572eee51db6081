#pragma once
// Identities and file names that come from outside: strict patterns, never paths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talven::archive {

bool valid_project_id(std::string_view id);  // letters, digits, '-' and '_', 1-64 characters
bool valid_record_key(std::string_view key);  // letters, digits and . _ : / -, 1-128 characters, no ".."
bool valid_recovery_id(std::string_view id);  // same rule as project ids

// A whole number written by a client (query, path, environment): only the digits 0-9, at most 18
// of them; no sign, blank or other text ("1", never " 1", "+1" or "1x"). nullopt otherwise.
std::optional<std::int64_t> parse_count(std::string_view text);

std::string new_id();  // random UUID (version 4)

// A portable file name for the exports folder: last path segment, forbidden and control characters
// replaced by "_", trailing dots and blanks removed, device names defused, ".json" forced.
std::string export_file_name(std::string_view requested);

}  // namespace talven::archive
