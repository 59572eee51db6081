/*
 * Turns an archive into a backup document and merges such a document back in. snapshot reads
 * dossiers, records, recoveries and the trash inside one read transaction and builds the JSON by
 * concatenation, pasting stored JSON texts in unchanged. restore validates the whole document
 * first, then applies it in one write transaction: dossiers whose history agrees with a stored one
 * are extended, divergent ones become clones, and records that differ from the active ones are set
 * aside as recoveries. It answers counts of what was added, skipped and cloned.
 */
#include "archive/snapshot.hpp"

#include <set>

#include "archive/error.hpp"
#include "archive/names.hpp"

namespace talven::archive {

namespace {

const std::string kUnsupported = "Il file non è un backup dell’archivio desktop supportato.";

void check_depth(const json::value& stored) {
  // Uses the stored limit, one below the request limit, so each kept value stays within what a
  // later request could carry.
  if (nesting_depth(stored) > kMaxStoredDepth) throw bad_request("Il backup contiene dati annidati troppo in profondità.");
}

bool is_number_one(const json::value* v) {
  // Accepts the version written as 1 in any number form, including 1.0.
  return v && ((v->is_int64() && v->as_int64() == 1) || (v->is_uint64() && v->as_uint64() == 1) ||
               (v->is_double() && v->as_double() == 1.0));
}

// ---- validation ---------------------------------------------------------------------------

struct Checked {
  const json::object* projects;
  const json::object* drafts;
  const json::object* recoveries;  // may be null
  std::set<std::string> trash;
};

Checked validate(const json::value& root) {
  if (!root.is_object()) throw bad_request(kUnsupported);
  const json::object& top = root.as_object();
  const json::object* archive = member_object(top, "archive");
  if (member_string(top, "format") != "TALVEN_DESKTOP_BACKUP" || !is_number_one(top.if_contains("version")) || !archive ||
      !is_number_one(archive->if_contains("version")))
    throw bad_request(kUnsupported);
  Checked c{member_object(*archive, "projects"), member_object(*archive, "drafts"), nullptr, {}};
  if (!c.projects || !c.drafts) throw bad_request(kUnsupported);

  for (const auto& [id, list] : *c.projects) {
    if (!valid_project_id(id)) throw bad_request("Il backup contiene un identificativo di fascicolo non valido.");
    if (!list.is_array() || list.as_array().empty())
      throw bad_request("Il backup contiene un fascicolo senza revisioni.");
    // Revisions must carry desktopRevision 1, 2, 3 and so on in array order; a missing one yields
    // nullopt, which never equals expected, so it is refused.
    std::int64_t expected = 1;
    for (const json::value& rev : list.as_array()) {
      const std::string bad = "Il backup contiene revisioni non valide.";
      if (!rev.is_object() || member_string(rev.as_object(), "app") != "Talven") throw bad_request(bad);
      if (member_integer(rev.as_object(), "desktopRevision", bad) != expected++) throw bad_request(bad);
      check_depth(rev);
    }
  }
  for (const auto& [key, record] : *c.drafts) {
    if (!valid_record_key(key)) throw bad_request("Il backup contiene una chiave di registro non valida.");
    if (!record.is_object() || !record.as_object().contains("data"))
      throw bad_request("Il backup contiene un registro senza dati.");
    check_depth(record.as_object().at("data"));
  }
  // recoveries and trash may be missing or null; when present, they must be of the right kind.
  if (auto it = archive->find("recoveries"); it != archive->end() && !it->value().is_null()) {
    if (!it->value().is_object()) throw bad_request(kUnsupported);
    c.recoveries = &it->value().as_object();
    for (const auto& [id, rec] : *c.recoveries) {
      const std::string bad = "Il backup contiene un recupero non valido.";
      if (!valid_recovery_id(id) || !rec.is_object()) throw bad_request(bad);
      auto key = member_string(rec.as_object(), "key");
      const json::object* draft = member_object(rec.as_object(), "draft");
      if (!key || !valid_record_key(*key) || !draft || !draft->contains("data")) throw bad_request(bad);
      check_depth(draft->at("data"));
    }
  }
  if (auto it = archive->find("trash"); it != archive->end() && !it->value().is_null()) {
    if (!it->value().is_array()) throw bad_request(kUnsupported);
    for (const json::value& id : it->value().as_array()) {
      if (!id.is_string() || !valid_project_id(id.as_string()))
        throw bad_request("Il backup contiene un identificativo di fascicolo non valido.");
      // A set, so restore can look each dossier id up in the trash directly.
      c.trash.emplace(id.as_string());
    }
  }
  return c;
}

// ---- merge ---------------------------------------------------------------------------------

struct Counts {
  std::int64_t added = 0, skipped = 0, cloned = 0;
  json::array recovered;
};

json::object with_id(const json::value& revision, const std::string& id) {
  json::object copy = revision.as_object();
  // The id is overwritten with the target's, so appended revisions and the comparison in
  // merge_into both use the id the revision is stored under.
  copy["id"] = id;
  return copy;
}

// Merges a dossier's history into the stored dossier `target` when the histories agree on every
// revision both hold. Answers false, touching nothing, when they diverge.
bool merge_into(Store& store, const std::string& target, const json::array& history, Counts& counts) {
  std::int64_t stored = store.project_state(target)->revision;
  // Example: with 3 revisions stored and a history of 5, revisions 1 to 3 are compared and 4 and 5
  // appended, adding 2 and skipping 3; with 5 stored and a history of 3, three are compared and
  // nothing is appended.
  std::int64_t common = std::min<std::int64_t>(stored, static_cast<std::int64_t>(history.size()));
  for (std::int64_t n = 1; n <= common; ++n) {
    // Revisions are compared as serialized text; the first mismatch ends the merge before anything
    // is appended.
    if (store.revision_text(target, n) != json::serialize(with_id(history[n - 1], target))) return false;
  }
  for (std::int64_t n = stored + 1; n <= static_cast<std::int64_t>(history.size()); ++n) {
    store.append_revision(target, n, with_id(history[n - 1], target));
    ++counts.added;
  }
  counts.skipped += common;
  return true;
}

void add_dossier(Store& store, const std::string& id, const json::array& history, bool deleted, const std::string* origin) {
  store.insert_project(id, deleted, origin);
  for (std::size_t i = 0; i < history.size(); ++i) store.append_revision(id, static_cast<std::int64_t>(i + 1), with_id(history[i], id));
}

void merge_dossier(Store& store, const std::string& id, const json::array& history, bool deleted, Counts& counts) {
  // A dossier id not yet stored is added whole, with its deleted flag taken from the trash.
  if (!store.project_state(id)) {
    add_dossier(store, id, history, deleted, nullptr);
    counts.added += static_cast<std::int64_t>(history.size());
    return;
  }
  if (merge_into(store, id, history, counts)) return;
  // A copy kept by an earlier restore of the same history counts as the same dossier.
  for (const std::string& clone : store.clones_of(id)) {
    if (merge_into(store, clone, history, counts)) return;
  }
  // A new random id keeps both histories, and the original id is recorded as the clone's origin.
  add_dossier(store, new_id(), history, deleted, &id);
  ++counts.cloned;
}

// A record without updatedAt is stamped with the current time.
std::string updated_at_of(const json::object& record) { return member_string(record, "updatedAt").value_or(now_iso()); }

// A record that differs from the active one is set aside as a recovery, once.
void offer_recovery(Store& store, std::string id, const std::string& key, const std::string& updated_at,
                    const std::string& data, Counts& counts) {
  auto active = store.record_state(key);
  // Data equal to the active record, or to a recovery already held for that key, counts as
  // skipped, so the same backup restored twice creates no second recovery.
  if ((active && active->second == data) || store.recovery_holds(key, data)) {
    ++counts.skipped;
    return;
  }
  // Draft records pass an empty id and get a fresh one; a backup's recovery id is reused unless it
  // is already taken.
  if (id.empty() || store.recovery_exists(id)) id = new_id();
  store.insert_recovery(id, key, now_iso(), updated_at, data);
  counts.recovered.push_back(json::object{{"id", id}, {"key", key}});
}

}  // namespace

std::string snapshot(Store& store) {
  Database& db = store.db();
  // One read transaction, so all four queries see the same state of the database.
  ReadTransaction tx(db);
  std::string out = "{\"format\":\"TALVEN_DESKTOP_BACKUP\",\"version\":1,\"exportedAt\":" + json_string(now_iso()) +
                    ",\"archive\":{\"version\":1,\"projects\":{";
  Statement revs(db, "SELECT project, data FROM revisions ORDER BY project, revision");
  std::string current;
  bool any = false;
  while (revs.step()) {
    std::string_view project = revs.view(0);
    // Rows come ordered by project, so a change of project closes the previous array: rows a/1,
    // a/2, b/1 give "a":[r1,r2],"b":[r1].
    if (!any || project != current) {
      if (any) out += "],";
      current = project;
      out += json_string(project) + ":[";
    } else {
      out += ',';
    }
    any = true;
    // Stored data is already JSON text and is appended as it is.
    out += revs.view(1);
  }
  if (any) out += ']';
  out += "},\"drafts\":{";
  Statement records(db, "SELECT key, revision, updatedAt, data FROM records ORDER BY key");
  for (bool first = true; records.step(); first = false) {
    if (!first) out += ',';
    out += json_string(records.view(0)) + ":{\"revision\":" + std::to_string(records.integer(1)) +
           ",\"updatedAt\":" + json_string(records.view(2)) + ",\"data\":";
    out += records.view(3);
    out += '}';
  }
  out += "},\"recoveries\":{";
  // rowid sets the order of recoveries that share a createdAt.
  Statement recs(db, "SELECT id, key, createdAt, updatedAt, data FROM recoveries ORDER BY createdAt, rowid");
  for (bool first = true; recs.step(); first = false) {
    if (!first) out += ',';
    out += json_string(recs.view(0)) + ":{\"id\":" + json_string(recs.view(0)) + ",\"key\":" + json_string(recs.view(1)) +
           ",\"createdAt\":" + json_string(recs.view(2)) + ",\"draft\":{\"updatedAt\":" + json_string(recs.view(3)) + ",\"data\":";
    out += recs.view(4);
    out += "}}";
  }
  out += "},\"trash\":[";
  Statement trash(db, "SELECT id FROM projects WHERE deleted = 1 ORDER BY id");
  for (bool first = true; trash.step(); first = false) {
    if (!first) out += ',';
    out += json_string(trash.view(0));
  }
  return out + "]}}";
}

std::string restore(Store& store, const json::value& root) {
  // Validation runs before the transaction, so a refused document writes nothing.
  Checked c = validate(root);
  Counts counts;
  WriteTransaction tx(store.db());
  for (const auto& [id, history] : *c.projects) {
    merge_dossier(store, id, history.as_array(), c.trash.contains(id), counts);
  }
  for (const auto& [key, value] : *c.drafts) {
    const json::object& record = value.as_object();
    std::string data = json::serialize(record.at("data"));
    if (!store.record_state(key)) {
      store.insert_record(key, updated_at_of(record), data);
      ++counts.added;
    } else {
      // An existing key is never overwritten; a differing incoming record becomes a recovery
      // instead.
      offer_recovery(store, "", key, updated_at_of(record), data, counts);
    }
  }
  if (c.recoveries) {
    for (const auto& [id, value] : *c.recoveries) {
      const json::object& draft = value.as_object().at("draft").as_object();
      // The key is read with * because validate already required it to be present.
      offer_recovery(store, id, *member_string(value.as_object(), "key"), updated_at_of(draft),
                     json::serialize(draft.at("data")), counts);
    }
  }
  // An exception thrown before this point leaves the transaction's destructor to roll everything
  // back.
  tx.commit();
  return json::serialize(json::object{{"added", counts.added},
                                      {"skipped", counts.skipped},
                                      {"cloned", counts.cloned},
                                      {"recoveredDrafts", std::move(counts.recovered)}});
}

}  // namespace talven::archive
