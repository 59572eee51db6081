#pragma once
// Native folder and save dialogs of the desktop. Each blocks until the user answers.
// Answers nullopt when the user dismissed the dialog; throws std::runtime_error with an Italian
// sentence when no dialog tool is available.

#include <filesystem>
#include <optional>
#include <string>

namespace talven::platform {

std::optional<std::filesystem::path> choose_folder(const std::string& title, const std::filesystem::path& start);
std::optional<std::filesystem::path> choose_save_file(const std::string& title, const std::filesystem::path& suggested);

}  // namespace talven::platform
