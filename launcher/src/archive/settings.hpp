#pragma once
// The desktop settings, held by the home archive, with the values the settings dialog offers.

#include "archive/json.hpp"
#include "archive/store.hpp"

namespace talven::archive {

struct DesktopSettings {
  std::int64_t autosaveMinutes = 3;
  std::int64_t backupMinutes = 0;  // 0: no automatic backups
  std::int64_t retention = 10;

  static DesktopSettings load(Store& home);
  void save(Store& home) const;
  // The members present in `body` replace these values; anything outside the dialog's values is a 400.
  DesktopSettings merged(const json::object& body) const;
};

}  // namespace talven::archive
