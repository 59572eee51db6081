/*
 * Keeps the archive in one SQLite database inside the given folder: dossiers with an append-only
 * history of revisions, named records with a revision counter, recoveries holding set-aside record
 * data, and settings. The constructor creates the schema; every other method runs statements on
 * that same connection. `projects.revision` points at the newest row in `revisions`, and every
 * listing joins on it. Writes that check a caller's base revision read the current state and write
 * inside one `WriteTransaction`, so no other writer can slip in between the check and the write.
 * Answers are JSON text built by hand, with the stored `summary` and `data` columns copied in
 * unquoted.
 */
#include "archive/store.hpp"

#include "archive/error.hpp"
#include "archive/names.hpp"
#include "archive/summary.hpp"

namespace talven::archive {

namespace {

// Every statement is `IF NOT EXISTS`, so running this against an existing archive changes nothing.
// The triggers make the revision history append-only. A project's first revision must be 1. With
// revisions 1..3 stored, inserting 5 aborts. Rows can never be updated or deleted, so trashing a
// dossier only flips `projects.deleted`. The partial index covers only rows that name an origin,
// which is the lookup `clones_of` makes.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS projects(
  id TEXT PRIMARY KEY,
  revision INTEGER NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0,
  origin TEXT);
CREATE INDEX IF NOT EXISTS projects_origin ON projects(origin) WHERE origin IS NOT NULL;
CREATE TABLE IF NOT EXISTS revisions(
  project TEXT NOT NULL REFERENCES projects(id),
  revision INTEGER NOT NULL,
  name TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  summary TEXT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY(project, revision));
CREATE TRIGGER IF NOT EXISTS revisions_contiguous BEFORE INSERT ON revisions
  WHEN NEW.revision <> (SELECT COALESCE(MAX(revision), 0) + 1 FROM revisions WHERE project = NEW.project)
  BEGIN SELECT RAISE(ABORT, 'revision numbers must be contiguous'); END;
CREATE TRIGGER IF NOT EXISTS revisions_no_update BEFORE UPDATE ON revisions
  BEGIN SELECT RAISE(ABORT, 'revisions are never rewritten'); END;
CREATE TRIGGER IF NOT EXISTS revisions_no_delete BEFORE DELETE ON revisions
  BEGIN SELECT RAISE(ABORT, 'revisions are never deleted'); END;
CREATE TABLE IF NOT EXISTS records(
  key TEXT PRIMARY KEY,
  revision INTEGER NOT NULL,
  updatedAt TEXT NOT NULL,
  data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS recoveries(
  id TEXT PRIMARY KEY,
  key TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS settings(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)sql";

// User-facing texts for the not-found errors below, shared by every method that can fail a lookup.
const std::string kProjectMissing = "Fascicolo non trovato nell’archivio.";
const std::string kRevisionMissing = "Revisione non trovata nell’archivio.";
const std::string kRecordMissing = "Registro non trovato nell’archivio.";
const std::string kRecoveryMissing = "Questa versione non è più disponibile.";


// Conflict text for a dossier write whose base revision is behind, naming the stored revision so
// the user can see the archive moved on.
std::string stale_message(std::int64_t stored) {
  return "L’archivio contiene una revisione più recente (" + std::to_string(stored) +
         "): ricarica il fascicolo o salvalo con un nuovo nome.";
}

std::string record_stale_message(std::int64_t stored) {
  return "Il registro è stato modificato in un’altra finestra (revisione " + std::to_string(stored) +
         "). Ricarica e riprova.";
}

}  // namespace

// The schema runs inside a write transaction and is committed only after `exec` returns.
Store::Store(const std::filesystem::path& dir) : dir_(dir), db_(dir / kDatabaseFile) {
  WriteTransaction tx(db_);
  db_.exec(kSchema);
  tx.commit();
}

// ---- dossiers -------------------------------------------------------------------------------

std::string Store::list(bool trash) {
  // The join keeps only each project's current revision. Projects still at revision 0, with no
  // revision row yet, drop out of the list. The rows come newest `updatedAt` first, with `id`
  // breaking ties.
  Statement q(db_,
              "SELECT p.id, r.name, p.revision, r.updatedAt, r.summary FROM projects p "
              "JOIN revisions r ON r.project = p.id AND r.revision = p.revision "
              "WHERE p.deleted = ? ORDER BY r.updatedAt DESC, p.id");
  q.bind(1, std::int64_t{trash ? 1 : 0});
  std::string out = "{\"projects\":[";
  bool first = true;
  while (q.step()) {
    if (!first) out += ',';
    first = false;
    out += "{\"id\":" + json_string(q.view(0)) + ",\"name\":" + json_string(q.view(1)) +
           ",\"revision\":" + std::to_string(q.integer(2)) + ",\"updatedAt\":" + json_string(q.view(3));
    // Only the trash listing marks entries as deleted; the normal listing leaves the member out.
    if (trash) out += ",\"deleted\":true";
    out += ",\"summary\":";
    // `summary` was stored as serialized JSON by `append_revision`, so it is appended as a value,
    // not quoted.
    out += q.view(4);
    out += '}';
  }
  return out + "]}";
}

std::string Store::latest(const std::string& id) {
  // The query has no `deleted` filter, so a trashed dossier can still be read. A project with no
  // revision row yet is reported as missing.
  Statement q(db_, "SELECT r.data FROM projects p JOIN revisions r ON r.project = p.id AND r.revision = p.revision WHERE p.id = ?");
  q.bind(1, id);
  if (!q.step()) throw not_found(kProjectMissing);
  return q.text(0);
}

std::string Store::revisions(const std::string& id) {
  // The existence check turns an unknown id into a 404 instead of an empty list.
  if (!project_state(id)) throw not_found(kProjectMissing);
  Statement q(db_, "SELECT revision, name, createdAt, updatedAt, summary FROM revisions WHERE project = ? ORDER BY revision");
  q.bind(1, id);
  std::string out = "{\"revisions\":[";
  bool first = true;
  while (q.step()) {
    if (!first) out += ',';
    first = false;
    out += "{\"revision\":" + std::to_string(q.integer(0)) + ",\"name\":" + json_string(q.view(1)) +
           ",\"createdAt\":" + json_string(q.view(2)) + ",\"updatedAt\":" + json_string(q.view(3)) + ",\"summary\":";
    out += q.view(4);
    out += '}';
  }
  return out + "]}";
}

std::string Store::revision(const std::string& id, std::int64_t number) {
  if (auto text = revision_text(id, number)) return *text;
  // Only after the lookup fails does this ask whether the project exists, choosing between the two
  // not-found messages.
  throw not_found(project_state(id) ? kRevisionMissing : kProjectMissing);
}

std::string Store::save(json::object dossier, bool new_project) {
  // `app` must be exactly "Talven"; an absent or non-string member fails too. Defaults are filled
  // in before the transaction opens: a stage that is missing or not a string, a `createdAt` and a
  // `name`.
  auto app = member_string(dossier, "app");
  if (app != "Talven") throw bad_request("Il contenuto inviato non è un fascicolo TALVEN.");
  auto stage = dossier.find("desktopStage");
  if (stage == dossier.end() || !stage->value().is_string()) dossier["desktopStage"] = kDefaultStage;
  if (!member_string(dossier, "createdAt")) dossier["createdAt"] = now_iso();
  if (!member_string(dossier, "name")) dossier["name"] = "Fascicolo";

  WriteTransaction tx(db_);
  std::string id;
  std::int64_t number = 1;
  // A new dossier gets a fresh id and a project row at revision 0, so its first appended revision
  // is 1. An existing one needs its stored revision as `desktopRevision`. With 4 stored, base 4
  // saves revision 5; base 3 fails with a conflict that names 4. Trashed dossiers are refused
  // until they are restored.
  if (new_project) {
    id = new_id();
    insert_project(id, false, nullptr);
  } else {
    auto given = member_string(dossier, "id");
    if (!given || !valid_project_id(*given)) throw bad_request("Identificativo del fascicolo non valido.");
    auto base = member_integer(dossier, "desktopRevision", "Revisione di partenza non valida.");
    if (!base) throw bad_request("Revisione di partenza mancante: salva il fascicolo come nuovo.");
    auto state = project_state(*given);
    if (!state) throw not_found(kProjectMissing);
    if (state->deleted) throw conflict("Il fascicolo è nel cestino: recuperalo prima di salvarlo.");
    if (*base != state->revision) throw conflict(stale_message(state->revision));
    id = *given;
    number = state->revision + 1;
  }
  // These three members always come from the server, whatever the client sent.
  dossier["id"] = id;
  dossier["desktopRevision"] = number;
  dossier["updatedAt"] = now_iso();
  append_revision(id, number, dossier);
  tx.commit();

  // The answer holds only these metadata members, copied from the saved dossier. Any that are
  // absent, such as an unset `desktopRevisionNote`, are left out.
  json::object saved;
  for (const char* key : {"id", "name", "desktopRevision", "desktopRevisionNote", "desktopStage", "createdAt", "updatedAt"}) {
    if (auto it = dossier.find(key); it != dossier.end()) saved[key] = it->value();
  }
  return json::serialize(saved);
}

// The base is optional; when given it must equal the current revision, as in `save`. Only the flag
// changes, so every revision stays readable.
void Store::trash(const std::string& id, std::optional<std::int64_t> base) {
  WriteTransaction tx(db_);
  auto state = project_state(id);
  if (!state) throw not_found(kProjectMissing);
  if (state->deleted) throw conflict("Il fascicolo è già nel cestino.");
  if (base && *base != state->revision) throw conflict(stale_message(state->revision));
  Statement(db_, "UPDATE projects SET deleted = 1 WHERE id = ?").bind(1, id).run();
  tx.commit();
}

void Store::untrash(const std::string& id, std::optional<std::int64_t> base) {
  WriteTransaction tx(db_);
  auto state = project_state(id);
  if (!state) throw not_found(kProjectMissing);
  if (!state->deleted) throw conflict("Il fascicolo non è nel cestino.");
  if (base && *base != state->revision) throw conflict(stale_message(state->revision));
  Statement(db_, "UPDATE projects SET deleted = 0 WHERE id = ?").bind(1, id).run();
  tx.commit();
}

// Returns nullopt for an unknown id. It runs in whatever transaction the caller holds, if any.
std::optional<Store::ProjectState> Store::project_state(const std::string& id) {
  Statement q(db_, "SELECT revision, deleted FROM projects WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return ProjectState{q.integer(0), q.integer(1) != 0};
}

std::vector<std::string> Store::clones_of(const std::string& origin) {
  // `ORDER BY rowid` returns clones in the order their project rows were inserted.
  Statement q(db_, "SELECT id FROM projects WHERE origin = ? ORDER BY rowid");
  q.bind(1, origin);
  std::vector<std::string> ids;
  while (q.step()) ids.push_back(q.text(0));
  return ids;
}

std::optional<std::string> Store::revision_text(const std::string& id, std::int64_t number) {
  Statement q(db_, "SELECT data FROM revisions WHERE project = ? AND revision = ?");
  q.bind(1, id).bind(2, number);
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

// Starts the project at revision 0, meaning it has no revision yet. When `origin` is null,
// parameter 3 stays unbound, which SQLite treats as NULL.
void Store::insert_project(const std::string& id, bool deleted, const std::string* origin) {
  Statement q(db_, "INSERT INTO projects(id, revision, deleted, origin) VALUES(?, 0, ?, ?)");
  q.bind(1, id).bind(2, std::int64_t{deleted ? 1 : 0});
  if (origin) q.bind(3, *origin);
  q.run();
}

// The insert comes first: the contiguity trigger aborts it unless `number` is the stored maximum
// plus one. Only after it succeeds does `projects.revision` move forward.
void Store::append_revision(const std::string& id, std::int64_t number, const json::object& dossier) {
  Statement q(db_,
              "INSERT INTO revisions(project, revision, name, createdAt, updatedAt, summary, data) "
              "VALUES(?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, id).bind(2, number);
  // These columns are NOT NULL, so absent strings are stored as empty text.
  q.bind(3, member_string(dossier, "name").value_or(""));
  q.bind(4, member_string(dossier, "createdAt").value_or(""));
  q.bind(5, member_string(dossier, "updatedAt").value_or(""));
  q.bind(6, json::serialize(dossier_summary(dossier)));
  q.bind(7, json::serialize(dossier));
  q.run();
  Statement(db_, "UPDATE projects SET revision = ? WHERE id = ?").bind(1, number).bind(2, id).run();
}

// ---- named records --------------------------------------------------------------------------

std::string Store::get_record(const std::string& key) {
  // `data` is stored serialized and appended as raw JSON.
  Statement q(db_, "SELECT revision, updatedAt, data FROM records WHERE key = ?");
  q.bind(1, key);
  if (!q.step()) throw not_found(kRecordMissing);
  std::string out = "{\"key\":" + json_string(key) + ",\"revision\":" + std::to_string(q.integer(0)) +
                    ",\"updatedAt\":" + json_string(q.view(1)) + ",\"data\":";
  out += q.view(2);
  return out + "}";
}

std::string Store::put_record(const std::string& key, const json::value& data, std::optional<std::int64_t> base) {
  // The data is serialized and timestamped before the transaction, keeping the write lock short.
  std::string text = json::serialize(data);
  std::string now = now_iso();
  WriteTransaction tx(db_);
  auto state = record_state(key);
  // A missing record counts as revision 0, so base 0 creates it. With no base, the write always
  // happens. Example: stored 2, base 2 writes revision 3; base 1 fails naming 2.
  std::int64_t current = state ? state->first : 0;
  if (base && *base != current) throw conflict(record_stale_message(current));
  Statement(db_,
            "INSERT INTO records(key, revision, updatedAt, data) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(key) DO UPDATE SET revision = ?2, updatedAt = ?3, data = ?4")
      .bind(1, key)
      .bind(2, current + 1)
      .bind(3, now)
      .bind(4, text)
      .run();
  tx.commit();
  return "{\"key\":" + json_string(key) + ",\"revision\":" + std::to_string(current + 1) + ",\"updatedAt\":" + json_string(now) + "}";
}

void Store::delete_record(const std::string& key, std::optional<std::int64_t> base) {
  WriteTransaction tx(db_);
  auto state = record_state(key);
  // A missing key is a 404 whether or not a base is given.
  if (!state) throw not_found(kRecordMissing);
  if (base && *base != state->first) throw conflict(record_stale_message(state->first));
  Statement(db_, "DELETE FROM records WHERE key = ?").bind(1, key).run();
  tx.commit();
}

std::string Store::list_records(const std::string& prefix) {
  // A plain comparison of the leading characters: no pattern characters to escape.
  Statement q(db_, "SELECT key, revision, updatedAt FROM records WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  q.bind(1, prefix);
  std::string out = "{\"records\":[";
  bool first = true;
  while (q.step()) {
    if (!first) out += ',';
    first = false;
    out += "{\"key\":" + json_string(q.view(0)) + ",\"revision\":" + std::to_string(q.integer(1)) + ",\"updatedAt\":" +
           json_string(q.view(2)) + "}";
  }
  return out + "]}";
}

// Returns the revision and the serialized data, or nullopt when the key is absent.
std::optional<std::pair<std::int64_t, std::string>> Store::record_state(const std::string& key) {
  Statement q(db_, "SELECT revision, data FROM records WHERE key = ?");
  q.bind(1, key);
  if (!q.step()) return std::nullopt;
  return std::make_pair(q.integer(0), q.text(1));
}

// Always starts at revision 1. A plain INSERT, so an existing key fails on the primary key instead
// of being overwritten.
void Store::insert_record(const std::string& key, const std::string& updated_at, const std::string& data) {
  Statement(db_, "INSERT INTO records(key, revision, updatedAt, data) VALUES(?, 1, ?, ?)")
      .bind(1, key)
      .bind(2, updated_at)
      .bind(3, data)
      .run();
}

// ---- recoveries -----------------------------------------------------------------------------

std::string Store::list_recoveries() {
  // Oldest first, with `rowid` keeping rows that share a timestamp in insertion order.
  Statement q(db_, "SELECT id, key, createdAt FROM recoveries ORDER BY createdAt, rowid");
  std::string out = "{\"recoveries\":[";
  bool first = true;
  while (q.step()) {
    if (!first) out += ',';
    first = false;
    out += "{\"id\":" + json_string(q.view(0)) + ",\"key\":" + json_string(q.view(1)) + ",\"createdAt\":" + json_string(q.view(2)) + "}";
  }
  return out + "]}";
}

std::string Store::get_recovery(const std::string& id) {
  Statement q(db_, "SELECT key, createdAt, updatedAt, data FROM recoveries WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) throw not_found(kRecoveryMissing);
  // The recovery's `updatedAt` and `data` are nested under `draft`, with `data` appended as raw
  // JSON.
  std::string out = "{\"id\":" + json_string(id) + ",\"key\":" + json_string(q.view(0)) + ",\"createdAt\":" + json_string(q.view(1)) +
                    ",\"draft\":{\"updatedAt\":" + json_string(q.view(2)) + ",\"data\":";
  out += q.view(3);
  return out + "}}";
}

// `base` must equal the current record's revision, or 0 when no record exists. Before the record
// is overwritten, its old contents become a new recovery dated now, keeping its own `updatedAt`.
// The applied recovery is then removed, and its data becomes revision current + 1. Example: record
// at 3, base 3: the old data is set aside and the record becomes 4. Everything commits together or
// not at all.
std::string Store::apply_recovery(const std::string& id, std::int64_t base) {
  WriteTransaction tx(db_);
  Statement q(db_, "SELECT key, data FROM recoveries WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) throw not_found(kRecoveryMissing);
  std::string key = q.text(0);
  std::string data = q.text(1);

  Statement active(db_, "SELECT revision, updatedAt, data FROM records WHERE key = ?");
  active.bind(1, key);
  std::int64_t current = 0;
  std::string now = now_iso();
  if (active.step()) {
    current = active.integer(0);
    if (base != current) throw conflict(record_stale_message(current));
    // The replaced record stays available among the recoveries.
    insert_recovery(new_id(), key, now, active.text(1), active.text(2));
  } else if (base != 0) {
    throw conflict(record_stale_message(0));
  }
  Statement(db_, "DELETE FROM recoveries WHERE id = ?").bind(1, id).run();
  Statement(db_,
            "INSERT INTO records(key, revision, updatedAt, data) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(key) DO UPDATE SET revision = ?2, updatedAt = ?3, data = ?4")
      .bind(1, key)
      .bind(2, current + 1)
      .bind(3, now)
      .bind(4, data)
      .run();
  tx.commit();
  // The recovered `data` text is returned inline as JSON, as stored.
  return "{\"key\":" + json_string(key) + ",\"revision\":" + std::to_string(current + 1) + ",\"updatedAt\":" + json_string(now) +
         ",\"data\":" + data + "}";
}

bool Store::recovery_exists(const std::string& id) {
  Statement q(db_, "SELECT 1 FROM recoveries WHERE id = ?");
  q.bind(1, id);
  return q.step();
}

bool Store::recovery_holds(const std::string& key, const std::string& data) {
  // Compares the data text exactly, so equal JSON serialized differently does not match.
  Statement q(db_, "SELECT 1 FROM recoveries WHERE key = ? AND data = ?");
  q.bind(1, key).bind(2, data);
  return q.step();
}

void Store::insert_recovery(const std::string& id, const std::string& key, const std::string& created_at,
                            const std::string& updated_at, const std::string& data) {
  Statement(db_, "INSERT INTO recoveries(id, key, createdAt, updatedAt, data) VALUES(?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, key)
      .bind(3, created_at)
      .bind(4, updated_at)
      .bind(5, data)
      .run();
}

// ---- settings -------------------------------------------------------------------------------

std::optional<std::string> Store::setting(const std::string& name) {
  // Returns nullopt when the setting was never written.
  Statement q(db_, "SELECT value FROM settings WHERE name = ?");
  q.bind(1, name);
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

void Store::set_setting(const std::string& name, const std::string& value) {
  WriteTransaction tx(db_);
  // Inserts or replaces the value in one upsert, inside its own write transaction.
  Statement(db_, "INSERT INTO settings(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = ?2")
      .bind(1, name)
      .bind(2, value)
      .run();
  tx.commit();
}

}  // namespace talven::archive
