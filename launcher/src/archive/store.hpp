#pragma once
// The archive on disk: one SQLite file holding dossiers with every revision, named records
// (drafts, the product library, …), recoveries and settings. Every compare-and-write is one
// BEGIN IMMEDIATE transaction, so two launchers on one folder stay consistent.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/db.hpp"
#include "archive/json.hpp"

namespace talven::archive {

inline constexpr const char* kDatabaseFile = "talven-archivio.sqlite";

class Store {
 public:
  explicit Store(const std::filesystem::path& dir);  // the folder must exist
  const std::filesystem::path& dir() const { return dir_; }
  Database& db() { return db_; }

  // Dossiers. Answers are JSON texts.
  std::string list(bool trash);
  std::string latest(const std::string& id);
  std::string revisions(const std::string& id);
  std::string revision(const std::string& id, std::int64_t number);
  std::string save(json::object dossier, bool new_project);
  void trash(const std::string& id, std::optional<std::int64_t> base);
  void untrash(const std::string& id, std::optional<std::int64_t> base);

  // Named records: {key, revision, updatedAt, data}.
  std::string get_record(const std::string& key);
  std::string put_record(const std::string& key, const json::value& data, std::optional<std::int64_t> base);
  void delete_record(const std::string& key, std::optional<std::int64_t> base);
  // {records: [{key, revision, updatedAt}]} of the keys that begin with `prefix`, in key order.
  std::string list_records(const std::string& prefix);

  // Recoveries: records set aside by a restore, applied one by one.
  std::string list_recoveries();
  std::string get_recovery(const std::string& id);
  std::string apply_recovery(const std::string& id, std::int64_t base);

  std::optional<std::string> setting(const std::string& name);
  void set_setting(const std::string& name, const std::string& value);

  // Building blocks for the snapshot merge; the caller holds the write transaction.
  struct ProjectState {
    std::int64_t revision;
    bool deleted;
  };
  std::optional<ProjectState> project_state(const std::string& id);
  std::vector<std::string> clones_of(const std::string& origin);
  std::optional<std::string> revision_text(const std::string& id, std::int64_t number);
  void insert_project(const std::string& id, bool deleted, const std::string* origin);
  // Stores `dossier` (whose id and desktopRevision are already set) as the next revision of `id`.
  void append_revision(const std::string& id, std::int64_t number, const json::object& dossier);
  std::optional<std::pair<std::int64_t, std::string>> record_state(const std::string& key);  // revision, data
  void insert_record(const std::string& key, const std::string& updated_at, const std::string& data);
  bool recovery_exists(const std::string& id);
  bool recovery_holds(const std::string& key, const std::string& data);
  void insert_recovery(const std::string& id, const std::string& key, const std::string& created_at,
                       const std::string& updated_at, const std::string& data);

 private:
  std::filesystem::path dir_;
  Database db_;
};

}  // namespace talven::archive
