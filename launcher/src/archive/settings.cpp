/*
 * Loads, saves and updates the three desktop settings, held as text in the home store. Stored
 * values are read leniently and fall back to the defaults, while request values are checked
 * strictly against the same value lists.
 */
#include "archive/settings.hpp"

#include <algorithm>
#include <array>

#include "archive/error.hpp"

namespace talven::archive {

namespace {

constexpr std::array<std::int64_t, 4> kAutosave{1, 3, 5, 10};
constexpr std::array<std::int64_t, 4> kBackup{0, 15, 30, 60};
constexpr std::int64_t kRetentionMax = 365;

template <std::size_t N>
bool offered(const std::array<std::int64_t, N>& values, std::int64_t v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// A missing setting, text stoll cannot read, or a value outside the allowed set all give the
// fallback, so a damaged store never stops loading.
std::int64_t stored(Store& home, const char* name, std::int64_t fallback, bool (*ok)(std::int64_t)) {
  auto text = home.setting(name);
  if (!text) return fallback;
  try {
    std::int64_t v = std::stoll(*text);
    return ok(v) ? v : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

bool autosave_ok(std::int64_t v) { return offered(kAutosave, v); }
bool backup_ok(std::int64_t v) { return offered(kBackup, v); }
bool retention_ok(std::int64_t v) { return v >= 1 && v <= kRetentionMax; }

}  // namespace

DesktopSettings DesktopSettings::load(Store& home) {
  DesktopSettings d;
  d.autosaveMinutes = stored(home, "autosaveMinutes", d.autosaveMinutes, autosave_ok);
  d.backupMinutes = stored(home, "backupMinutes", d.backupMinutes, backup_ok);
  d.retention = stored(home, "retention", d.retention, retention_ok);
  return d;
}

// Values are written as decimal text, the form stored reads back.
void DesktopSettings::save(Store& home) const {
  home.set_setting("autosaveMinutes", std::to_string(autosaveMinutes));
  home.set_setting("backupMinutes", std::to_string(backupMinutes));
  home.set_setting("retention", std::to_string(retention));
}

DesktopSettings DesktopSettings::merged(const json::object& body) const {
  DesktopSettings d = *this;
  const std::string autosave_msg = "Intervallo della bozza non valido: scegli 1, 3, 5 o 10 minuti.";
  const std::string backup_msg = "Intervallo dei backup automatici non valido: scegli 0, 15, 30 o 60 minuti.";
  const std::string retention_msg = "Numero di backup conservati non valido: indica un numero intero da 1 a 365.";
  // member_integer already answers 400 with the same message for a value that is not a whole
  // number; the list check then rejects whole numbers that are not offered, such as backupMinutes
  // 20. Members absent from the body keep their current value.
  if (auto v = member_integer(body, "autosaveMinutes", autosave_msg)) {
    if (!autosave_ok(*v)) throw bad_request(autosave_msg);
    d.autosaveMinutes = *v;
  }
  if (auto v = member_integer(body, "backupMinutes", backup_msg)) {
    if (!backup_ok(*v)) throw bad_request(backup_msg);
    d.backupMinutes = *v;
  }
  if (auto v = member_integer(body, "retention", retention_msg)) {
    if (!retention_ok(*v)) throw bad_request(retention_msg);
    d.retention = *v;
  }
  return d;
}

}  // namespace talven::archive
