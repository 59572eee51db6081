/*
 * Writes timestamped backup snapshots into a folder and prunes them. is_backup_name is the gate
 * both for the names write_backup produces and for what prune_backups may list, so other files in
 * the folder are never candidates for removal.
 */
#include "archive/backups.hpp"

#include <algorithm>
#include <regex>
#include <system_error>
#include <vector>

#include "platform/files.hpp"

namespace talven::archive {

namespace fs = std::filesystem;

bool is_backup_name(const std::string& name) {
  static const std::regex pattern(R"(Talven_Backup_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}-\d{3}Z(_\d{1,4})?\.json)");
  return std::regex_match(name, pattern);
}

fs::path write_backup(const fs::path& folder, const std::string& iso_time, const std::string& snapshot) {
  // "2024-05-01T10:20:30.456Z" → "2024-05-01_10-20-30-456Z": sorts by time, valid on every system.
  std::string stamp = iso_time;
  std::replace(stamp.begin(), stamp.end(), 'T', '_');
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  std::replace(stamp.begin(), stamp.end(), '.', '-');
  fs::path target = folder / ("Talven_Backup_" + stamp + ".json");
  // A name that already exists gets a counter, "_2", "_3" and so on, which the optional suffix in
  // the name pattern accepts.
  for (int n = 2; fs::exists(target); ++n) target = folder / ("Talven_Backup_" + stamp + "_" + std::to_string(n) + ".json");
  platform::write_file_durably(target, snapshot);
  return target;
}

void prune_backups(const fs::path& folder, std::size_t keep) {
  std::vector<fs::path> own;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && is_backup_name(entry.path().filename().string())) own.push_back(entry.path());
  }
  if (own.size() <= keep) return;
  // The fixed-width stamp makes name order follow time order, so the oldest files come first: with
  // 12 backups and keep 10, the first 2 are removed.
  std::sort(own.begin(), own.end());
  for (std::size_t i = 0; i + keep < own.size(); ++i) fs::remove(own[i], ec);
}

}  // namespace talven::archive
