#pragma once
// Files written for the user: complete or absent, never half-written.

#include <filesystem>
#include <string_view>

namespace talven::platform {

// Writes `bytes` to a hidden temporary file beside `target`, flushes it to disk, renames it over
// `target` and flushes the folder. Throws std::runtime_error (Italian) on failure, leaving no
// temporary file behind.
void write_file_durably(const std::filesystem::path& target, std::string_view bytes);

// True when `name` is one of the temporary names write_file_durably uses.
bool is_temporary_name(const std::string& name);

// A fresh temporary name in `folder` (for the platform layers' writes).
std::filesystem::path temporary_path(const std::filesystem::path& folder);

// True when a file can be created in `folder` (checked by creating and removing one).
bool folder_writable(const std::filesystem::path& folder);

}  // namespace talven::platform
