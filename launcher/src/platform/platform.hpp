#pragma once
// Every call into the operating system goes through here; one implementation file per system.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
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

// Starts `program` (a full path, or a name the system looks up: PATH on Linux) with `arguments`
// and returns without waiting; a background task reaps it and ignores its status. False when it
// cannot be started.
bool spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// Opens `url` in the user's default browser without waiting. False when the system's URL
// handler cannot be started.
bool open_url(const std::string& url);

// The user's documents folder.
std::filesystem::path documents_folder();

// The folder named by the environment variable `name`; nullopt when it is unset or empty.
std::optional<std::filesystem::path> environment_folder(const char* name);

// Prepares standard output and standard error for the launcher's UTF-8 lines and arranges for
// `on_close` to be called (from another thread) when the user closes the console window or
// presses Ctrl+C, where the system lets a program end gracefully. When it answers true the
// launcher shuts down and the process ends as it returns from main; when false it ends at once.
void prepare_console(bool (*on_close)());

// `when` in the local time zone.
std::tm local_time(std::time_t when);

}  // namespace talven::platform
