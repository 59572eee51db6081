/*
 * Serves the desktop archive's JSON API. handle() enforces the body size limit and turns
 * exceptions into JSON error answers. route() splits the path after "/api/" into segments and
 * dispatches each request to the Store returned by open(). One mutex guards the stores, the
 * settings and the backup state; route holds it for every request except export and folder change,
 * which wait on native dialogs and lock only around their archive access. The constructor opens
 * the home archive, plus the folder chosen last time when that still opens, then starts
 * backup_loop on a thread that the destructor stops by setting stopping_ and joining it.
 */
#include "archive/archive_service.hpp"

#include <cstdlib>
#include <iostream>
#include <vector>

#include "archive/backups.hpp"
#include "archive/error.hpp"
#include "archive/names.hpp"
#include "archive/snapshot.hpp"
#include "platform/dialogs.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "utf8_path.hpp"

namespace talven::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kDefaultBodyLimitMb = 128;
const std::string kUnknownRequest = "Richiesta dell’archivio sconosciuta.";


// Splits on '/', e.g. "/api/projects/abc/revisions" gives {"projects","abc","revisions"}. A
// trailing slash adds no empty segment, but "a//b" gives "a", "" and "b". The first five
// characters are always dropped.
std::vector<std::string> segments(std::string_view path) {
  std::vector<std::string> out;
  path.remove_prefix(std::string_view("/api/").size());
  while (!path.empty()) {
    auto slash = path.find('/');
    out.emplace_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a space and %XX with two hex digits becomes that byte; a malformed escape is kept as
// it is. For example, "a%2Fb+c" gives "a/b c".
std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Returns the decoded value of the first pair whose decoded name matches. A name without '='
// yields "", and an absent name yields nullopt; e.g. "trash=1&x" looked up for "x" gives "".
std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (percent_decode(pair.substr(0, eq)) == name) return eq == std::string_view::npos ? "" : percent_decode(pair.substr(eq + 1));
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
  }
  return std::nullopt;
}

const std::string kBadBase = "Revisione di partenza non valida.";

// The optional `baseRevision` of the query; present, it must be a plain whole number.
std::optional<std::int64_t> query_revision(std::string_view query) {
  auto text = query_param(query, "baseRevision");
  if (!text) return std::nullopt;
  if (auto v = parse_count(*text)) return v;
  throw bad_request(kBadBase);
}

// Each checked_* helper returns its argument unchanged when the validator accepts it and throws
// bad_request otherwise, so route can use the result inline.
std::string checked_id(const std::string& id) {
  if (!valid_project_id(id)) throw bad_request("Identificativo del fascicolo non valido.");
  return id;
}

std::string checked_key(const std::string& key) {
  if (!valid_record_key(key)) throw bad_request("Chiave del registro non valida.");
  return key;
}

std::string checked_recovery(const std::string& id) {
  if (!valid_recovery_id(id)) throw bad_request("Identificativo del recupero non valido.");
  return id;
}

std::int64_t checked_number(const std::string& text) {
  if (auto v = parse_count(text)) return *v;
  throw bad_request("Numero di revisione non valido.");
}

}  // namespace

// TALVEN_MAX_BODY_MB is accepted only from 1 to 4096. Unset, unparsable, zero or larger values
// keep 128. For example, "16" gives 16,777,216 bytes.
std::uint64_t body_limit_from_environment() {
  const char* text = std::getenv("TALVEN_MAX_BODY_MB");
  std::uint64_t mb = kDefaultBodyLimitMb;
  if (auto v = parse_count(text ? text : ""); v && *v > 0 && *v <= 4096) mb = static_cast<std::uint64_t>(*v);
  return mb * 1024 * 1024;
}

fs::path home_folder() {
  // The folder from platform::environment_folder for TALVEN_DATA_DIR, when it yields one, takes
  // precedence over Documents/TALVEN.
  if (auto dir = platform::environment_folder("TALVEN_DATA_DIR")) return *dir;
  return platform::documents_folder() / "TALVEN";
}

namespace {

std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

Folders folders_of(const fs::path& data_dir) {
  return {data_dir, data_dir / "Esportazioni", data_dir / "Backup automatici"};
}

namespace {

// Opens the archive of `dir`, creating it with its two subfolders when needed.
std::unique_ptr<Store> open_archive(const fs::path& dir) {
  Folders f = folders_of(dir);
  std::error_code ec;
  // Errors are ignored here; the is_directory check below decides.
  fs::create_directories(f.exports, ec);
  fs::create_directories(f.backups, ec);
  if (!fs::is_directory(f.exports) || !fs::is_directory(f.backups))
    throw ApiError(500, "Impossibile creare le cartelle dell’archivio in " + dir.string() + ".");
  // Temporary files of writes cut short by a crash.
  for (const fs::path& folder : {f.exports, f.backups}) {
    // Leftover temporary files are removed. Errors from iterating or removing are ignored through
    // `ec`.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (platform::is_temporary_name(entry.path().filename().string())) fs::remove(entry.path(), ec);
    }
  }
  return std::make_unique<Store>(dir);
}

}  // namespace

ArchiveService::ArchiveService(const fs::path& home, std::uint64_t body_limit)
    : body_limit_(body_limit), started_(std::chrono::system_clock::now()) {
  std::error_code ec;
  fs::create_directories(home, ec);
  if (!fs::is_directory(home)) throw std::runtime_error("Impossibile creare la cartella dell’archivio " + home.string() + ".");
  try {
    // Any failure here, including fs::canonical throwing, is rethrown below as one runtime_error.
    home_ = open_archive(fs::canonical(home));
    settings_ = DesktopSettings::load(*home_);
    // The archive folder chosen last time, when it can still be opened.
    if (auto chosen = home_->setting("archiveDir"); chosen && !chosen->empty() && path_from_utf8(*chosen) != home_->dir()) {
      try {
        other_ = open_archive(path_from_utf8(*chosen));
      } catch (const std::exception& e) {
        std::cerr << "Archivio " << *chosen << " non disponibile, uso " << home_->dir().string() << ": " << e.what() << "\n";
      }
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Archivio non disponibile: ") + e.what());
  }
  // Started last, after home_, settings_ and other_ are set, because backup_loop reads them.
  backups_ = std::thread([this] { backup_loop(); });
}

ArchiveService::~ArchiveService() {
  {
    // Set under the lock, so the backup thread cannot miss it between testing stopping_ and
    // starting to wait.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  backups_.join();
}

std::uint16_t ArchiveService::preferred_port() const {
  // const_cast lets this const method lock mutex_.
  auto& self = const_cast<ArchiveService&>(*this);
  std::lock_guard lock(self.mutex_);
  try {
    auto text = self.home_->setting("port");
    // A missing, unparsable or out-of-range port all give 0.
    if (!text) return 0;
    long v = std::stol(*text);
    return v > 0 && v < 65536 ? static_cast<std::uint16_t>(v) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void ArchiveService::record_port(std::uint16_t port) {
  std::lock_guard lock(mutex_);
  try {
    home_->set_setting("port", std::to_string(port));
  } catch (const std::exception& e) {
    std::cerr << "Porta non memorizzata: " << e.what() << "\n";
  }
}

Folders ArchiveService::folders() { return folders_of(open().dir()); }

ApiResponse ArchiveService::handle(const ApiRequest& request) {
  try {
    // Checked before routing, so an oversized body is never parsed. ApiError keeps its own status;
    // any other exception answers 500.
    if (request.body.size() > body_limit_) throw ApiError(413, "Il contenuto inviato supera il limite consentito.");
    return {200, route(request)};
  } catch (const ApiError& e) {
    return {e.status(), json::serialize(json::object{{"error", e.what()}})};
  } catch (const std::exception& e) {
    return {500, json::serialize(json::object{{"error", e.what()}})};
  }
}

std::string ArchiveService::route(const ApiRequest& r) {
  const std::vector<std::string> s = segments(r.path);
  const std::string& m = r.method;
  const std::size_t n = s.size();
  // The body is parsed only by the routes that call this.
  auto body = [&] { return parse_object(r.body); };
  auto base_of = [&](const json::object& o) { return member_integer(o, "baseRevision", kBadBase); };

  // Requests that wait for the user answer outside the archive lock.
  if (n == 1 && s[0] == "export" && m == "POST") return export_copy(r);
  if (n == 2 && s[0] == "settings" && s[1] == "folder" && m == "POST") return change_folder(r);

  std::lock_guard lock(mutex_);
  Store& store = open();
  if (s.empty()) throw not_found(kUnknownRequest);
  if (s[0] == "projects") {
    // Trashed dossiers are listed only for exactly trash=1.
    if (n == 1 && m == "GET") return store.list(query_param(r.query, "trash") == "1");
    if (n == 1 && m == "POST") {
      json::object o = body();
      const json::object* project = member_object(o, "project");
      if (!project) throw bad_request("Fascicolo mancante nella richiesta.");
      auto flag = o.find("newProject");
      // newProject counts only when it is a JSON true; any other value is taken as false.
      return store.save(*project, flag != o.end() && flag->value().is_bool() && flag->value().as_bool());
    }
    if (n < 2) throw not_found(kUnknownRequest);
    const std::string id = checked_id(s[1]);
    if (n == 2 && m == "GET") return store.latest(id);
    if (n == 2 && m == "DELETE") {
      store.trash(id, query_revision(r.query));
      return R"({"ok":true})";
    }
    if (n == 3 && s[2] == "restore" && m == "POST") {
      store.untrash(id, base_of(body()));
      return R"({"ok":true})";
    }
    if (n == 3 && s[2] == "revisions" && m == "GET") return store.revisions(id);
    if (n == 4 && s[2] == "revisions" && m == "GET") return store.revision(id, checked_number(s[3]));
  }
  if (n == 1 && s[0] == "draft" && m == "GET") {
    const std::string prefix = query_param(r.query, "prefix").value_or("");
    return store.list_records(prefix.empty() ? prefix : checked_key(prefix));
  }
  if (s[0] == "draft" && n >= 2) {
    // The key is the whole raw path after "/api/draft/", slashes included, and it is not
    // percent-decoded.
    std::string key = checked_key(r.path.substr(std::string_view("/api/draft/").size()));
    if (m == "GET") return store.get_record(key);
    if (m == "PUT") {
      json::object o = body();
      auto data = o.find("data");
      if (data == o.end()) throw bad_request("Dati del registro mancanti.");
      return store.put_record(key, data->value(), base_of(o));
    }
    if (m == "DELETE") {
      store.delete_record(key, query_revision(r.query));
      return R"({"ok":true})";
    }
  }
  if (n == 1 && s[0] == "backup" && m == "GET") return snapshot(store);
  if (n == 1 && s[0] == "restore" && m == "POST") return restore(store, parse_json(r.body, kMaxSnapshotDepth));
  if (s[0] == "recoveries") {
    if (n == 1 && m == "GET") return store.list_recoveries();
    if (n == 2 && m == "GET") return store.get_recovery(checked_recovery(s[1]));
    if (n == 3 && s[2] == "apply" && m == "POST") {
      // Unlike restore from the trash, applying a recovery requires a base revision.
      auto base = base_of(body());
      if (!base) throw bad_request("Revisione di partenza mancante.");
      return store.apply_recovery(checked_recovery(s[1]), *base);
    }
  }
  if (n == 1 && s[0] == "settings") {
    if (m == "GET") return settings_answer();
    if (m == "PUT" || m == "POST") {
      // Settings are always saved in the home archive. settings_ is replaced only after save
      // succeeds, and the notify makes the backup loop recompute its due time.
      DesktopSettings next = settings_.merged(body());
      next.save(*home_);
      settings_ = next;
      wake_.notify_all();
      return settings_answer();
    }
  }
  if (n == 2 && s[0] == "backups" && s[1] == "run" && m == "POST") return run_backup_locked();
  throw not_found(kUnknownRequest);
}

std::string ArchiveService::settings_answer() {
  Folders f = folders();
  json::object o{{"autosaveMinutes", settings_.autosaveMinutes},
                 {"backupMinutes", settings_.backupMinutes},
                 {"retention", settings_.retention},
                 {"lastBackup", nullptr},
                 {"dataDir", f.data.string()},
                 {"exportsDir", f.exports.string()},
                 {"backupsDir", f.backups.string()}};
  // lastBackup stays null unless the store in use has recorded one.
  if (auto last = open().setting("lastBackup")) o["lastBackup"] = *last;
  return json::serialize(o);
}

std::string ArchiveService::change_folder(const ApiRequest& r) {
  json::object o = parse_object(r.body);
  fs::path wanted;
  auto choose = o.find("choose");
  if (choose != o.end() && choose->value().is_bool() && choose->value().as_bool()) {
    fs::path start;
    {
      // The lock is held only to read the starting folder and is released while the dialog is
      // open.
      std::lock_guard lock(mutex_);
      start = open().dir();
    }
    std::optional<fs::path> picked;
    try {
      picked = platform::choose_folder("Cartella dell’archivio TALVEN", start);
    } catch (const std::runtime_error& e) {
      throw bad_request(e.what());
    }
    if (!picked) return R"({"cancelled":true})";
    wanted = *picked;
  } else {
    auto path = member_string(o, "path");
    if (!path || path->empty()) throw bad_request("Indica il percorso della cartella.");
    wanted = path_from_utf8(*path);
  }
  if (!wanted.is_absolute()) throw bad_request("Indica un percorso assoluto della cartella.");
  std::error_code ec;
  auto status = fs::status(wanted, ec);
  if (!fs::exists(status)) throw bad_request("La cartella indicata non esiste.");
  if (!fs::is_directory(status)) throw bad_request("Il percorso indicato non è una cartella.");
  fs::path canonical = fs::canonical(wanted, ec);
  if (ec) throw bad_request("La cartella indicata non è accessibile.");
  if (!platform::folder_writable(canonical)) throw bad_request("La cartella indicata non è scrivibile.");

  std::lock_guard lock(mutex_);
  // Compared under the lock, since the folder in use may have changed while the dialog was open.
  bool changed = canonical != open().dir();
  if (changed) {
    // The new archive must open before the old one is let go.
    std::unique_ptr<Store> next = canonical == home_->dir() ? nullptr : open_archive(canonical);
    home_->set_setting("archiveDir", next ? canonical.string() : "");
    other_ = std::move(next);
    wake_.notify_all();
  }
  Folders f = folders();
  return json::serialize(json::object{{"dataDir", f.data.string()},
                                      {"exportsDir", f.exports.string()},
                                      {"backupsDir", f.backups.string()},
                                      {"changed", changed}});
}

std::string ArchiveService::export_copy(const ApiRequest& r) {
  parse_json(r.body);  // only well-formed JSON is written out
  std::string name = export_file_name(query_param(r.query, "name").value_or(""));
  fs::path exports;
  {
    std::lock_guard lock(mutex_);
    exports = folders().exports;
  }
  fs::path target;
  // With choose=1 the save dialog picks the target. mutex_ was held only to read the exports
  // folder.
  if (query_param(r.query, "choose") == "1") {
    std::optional<fs::path> picked;
    try {
      picked = platform::choose_save_file("Salva copia portabile", exports / name);
    } catch (const std::runtime_error& e) {
      throw bad_request(e.what());
    }
    if (!picked) return R"({"cancelled":true})";
    if (!picked->is_absolute() || !fs::is_directory(picked->parent_path()))
      throw bad_request("La cartella scelta non esiste.");
    target = *picked;  // the user's own choice in the save dialog, which asked before replacing
    platform::write_file_durably(target, r.body);
  } else {
    // A copy never replaces an earlier one: the next free name " (2)", " (3)", … is used.
    std::lock_guard lock(mutex_);
    const std::string stem = path_from_utf8(name).stem().string();
    target = exports / path_from_utf8(name);
    // If "Rossi.json" exists, this tries "Rossi (2).json", then "Rossi (3).json". The suffix
    // always goes before ".json", and the lock held over the check and the write stops two copies
    // from taking the same name.
    for (int k = 2; fs::exists(target); ++k) target = exports / path_from_utf8(stem + " (" + std::to_string(k) + ").json");
    platform::write_file_durably(target, r.body);
  }
  return json::serialize(json::object{{"path", target.string()}, {"name", target.filename().string()}});
}

std::string ArchiveService::run_backup() {
  std::lock_guard lock(mutex_);
  return run_backup_locked();
}

// The caller must hold mutex_. If writing the snapshot throws, neither lastBackup nor lastBackupMs
// changes; pruning keeps `retention` files.
std::string ArchiveService::run_backup_locked() {
  Store& store = open();
  Folders f = folders();
  std::string now = now_iso();
  fs::path written = write_backup(f.backups, now, snapshot(store));
  prune_backups(f.backups, static_cast<std::size_t>(settings_.retention));
  store.set_setting("lastBackup", now);
  store.set_setting("lastBackupMs", std::to_string(epoch_ms(std::chrono::system_clock::now())));
  return json::serialize(json::object{{"path", written.string()}, {"name", written.filename().string()}, {"lastBackup", now}});
}

void ArchiveService::backup_loop() {
  using namespace std::chrono;
  // The lock is held except during waits, so a backup runs under it and requests wait meanwhile.
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // backupMinutes = 0 disables backups; the thread sleeps until a settings change, a folder
    // change or shutdown notifies it.
    if (settings_.backupMinutes == 0) {
      wake_.wait(lock);
      continue;
    }
    system_clock::time_point last = started_;
    try {
      // The due time counts from the later of started_ and the last recorded backup; an unreadable
      // setting falls back to started_.
      if (auto ms = open().setting("lastBackupMs")) last = std::max(last, system_clock::time_point(milliseconds(std::stoll(*ms))));
    } catch (const std::exception&) {
    }
    auto due = last + minutes(settings_.backupMinutes);
    if (system_clock::now() < due) {
      // Returns early on a notify or a spurious wake-up; the loop then recomputes the due time
      // with the current settings.
      wake_.wait_until(lock, due);
      continue;
    }
    try {
      run_backup_locked();
    } catch (const std::exception& e) {
      std::cerr << "Backup automatico non riuscito: " << e.what() << "\n";
      // This works because the due time takes the later of started_ and lastBackupMs; with a
      // 60-minute interval the next attempt comes about 60 minutes after the failure.
      started_ = system_clock::now();  // try again after one more interval
      wake_.wait_until(lock, started_ + minutes(settings_.backupMinutes));
    }
  }
}

std::unique_ptr<Service> make_service() {
  return std::make_unique<ArchiveService>(home_folder(), body_limit_from_environment());
}

}  // namespace talven::archive
