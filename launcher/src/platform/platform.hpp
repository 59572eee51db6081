#pragma once
// Every call into the operating system goes through here; one implementation file per system.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talven::platform {

// Platform word of the console banner ("Linux") and of the information answer ("linux").
std::string_view display_name();
std::string_view id();
// Processor architecture in Go-style naming ("amd64", "arm64", ...).
std::string_view architecture();

// Fills `out` from the operating system's cryptographic random generator; throws
// std::runtime_error when the generator fails.
void random_bytes(std::span<std::byte> out);

// Media type registered by the system for `extension` (with its dot, any case); "" when none.
std::string registered_media_type(std::string_view extension);

// Starts `program` (looked up on PATH) with `arguments` and returns without waiting; a
// background task reaps it and ignores its status. False when it cannot be started.
bool spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// Opens `url` in the user's default browser without waiting. False when the system's URL
// handler cannot be started.
bool open_url(const std::string& url);

// The user's documents folder.
std::filesystem::path documents_folder();

}  // namespace talven::platform
