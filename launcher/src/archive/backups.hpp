#pragma once
// Automatic backup files: snapshots written into the backups folder under names only this
// service uses, so that retention never touches anything else in that folder.

#include <filesystem>
#include <string>

namespace talven::archive {

// Writes `snapshot` as a new backup file named after `iso_time`; answers its path.
std::filesystem::path write_backup(const std::filesystem::path& folder, const std::string& iso_time, const std::string& snapshot);

// Removes the oldest of this service's backup files beyond the newest `keep`.
void prune_backups(const std::filesystem::path& folder, std::size_t keep);

bool is_backup_name(const std::string& name);

}  // namespace talven::archive
