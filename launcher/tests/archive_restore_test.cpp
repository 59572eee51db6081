// The archive snapshot and its merge over HTTP: empty archive, same archive, divergence,
// malformed snapshots.
#include <gtest/gtest.h>

#include "archive/archive_client.hpp"

namespace talven::test {
namespace {

// Wraps the dossier under "project", with "newProject" asking for a new dossier instead of a new
// revision.
Reply save(ArchiveClient& a, const json::object& project, bool new_project = false) {
  return a.post("/api/projects", json::object{{"project", project}, {"newProject", new_project}});
}

// The snapshot without its production time, for comparing two archives.
json::value archive_of(ArchiveClient& a) {
  // Only the "archive" member is taken, leaving out exportedAt, so snapshots taken at different
  // moments compare equal.
  Reply r = a.get("/api/backup");
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.obj().at("archive");
}

// Replaces the recoveredDrafts array with its length, so a restore reply compares equal to
// expected().
json::object counts(const Reply& r) {
  json::object c = r.obj();
  c["recoveredDrafts"] = static_cast<std::int64_t>(c.at("recoveredDrafts").as_array().size());
  return c;
}

json::object expected(std::int64_t added, std::int64_t skipped, std::int64_t cloned, std::int64_t recovered) {
  return {{"added", added}, {"skipped", skipped}, {"cloned", cloned}, {"recoveredDrafts", recovered}};
}

// Two dossiers (one with two revisions, one in the trash), a draft and a library record.
std::string fill(ArchiveClient& a) {
  // "Uno" gets revision 1, then revision 2 after being read back with a new note. "Due" is trashed
  // at revision 1, and two records follow. That makes three revisions and two records, the five
  // items a restore into an empty archive adds.
  Reply one = save(a, dossier("Uno"), true);
  json::object next = a.get("/api/projects/" + std::string(one.obj().at("id").as_string())).obj();
  next["desktopRevisionNote"] = "seconda";
  EXPECT_EQ(save(a, next).status, 200u);
  Reply two = save(a, dossier("Due"), true);
  // Here the delete is sent without a baseRevision query.
  EXPECT_EQ(a.del("/api/projects/" + std::string(two.obj().at("id").as_string())).status, 200u);
  EXPECT_EQ(a.put("/api/draft/current", json::object{{"data", json::object{{"id", "current"}, {"dirty", true}}}}).status, 200u);
  EXPECT_EQ(a.put("/api/draft/inventory-library", json::object{{"data", json::object{{"schema", "tln-library-1"}}}}).status, 200u);
  // Answers the id of "Uno", the dossier the divergence test continues.
  return std::string(one.obj().at("id").as_string());
}

TEST(ArchiveRestore, SnapshotHasTheFixedFormat) {
  ArchiveClient a;
  fill(a);
  json::value s = a.get("/api/backup").json;
  EXPECT_EQ(s.at("format"), "TALVEN_DESKTOP_BACKUP");
  EXPECT_EQ(s.at("version"), 1);
  EXPECT_TRUE(s.at("exportedAt").is_string());
  const json::object& archive = s.at("archive").as_object();
  EXPECT_EQ(archive.at("version"), 1);
  ASSERT_TRUE(archive.at("projects").is_object());
  EXPECT_EQ(archive.at("projects").as_object().size(), 2u);
  // Projects are keyed by id. Each holds its revisions in order from 1, and each revision repeats
  // that id.
  for (const auto& [id, revisions] : archive.at("projects").as_object()) {
    for (std::size_t i = 0; i < revisions.as_array().size(); ++i) {
      EXPECT_EQ(revisions.at(i).at("id").as_string(), id);
      EXPECT_EQ(revisions.at(i).at("desktopRevision"), static_cast<std::int64_t>(i + 1));
    }
  }
  ASSERT_TRUE(archive.at("drafts").is_object());
  EXPECT_EQ(archive.at("drafts").at("current").at("data").at("dirty"), true);
  // The trash array lists the dossiers in the trash; here that is only "Due".
  EXPECT_EQ(archive.at("trash").as_array().size(), 1u);
}

TEST(ArchiveRestore, MergesIntoEmptySameAndDivergedArchives) {
  ArchiveClient a;
  const std::string id = fill(a);
  json::value snapshot = a.get("/api/backup").json;

  // Into an empty archive: everything is added, and the archive reads back equal.
  ArchiveClient b;
  Reply into_empty = b.post("/api/restore", snapshot);
  ASSERT_EQ(into_empty.status, 200u) << into_empty.body;
  // Five added: three revisions and two records.
  EXPECT_EQ(counts(into_empty), expected(5, 0, 0, 0));  // three revisions and two records
  EXPECT_EQ(archive_of(b), archive_of(a));

  // Into the same archive: everything is already there.
  Reply same = a.post("/api/restore", snapshot);
  ASSERT_EQ(same.status, 200u) << same.body;
  EXPECT_EQ(counts(same), expected(0, 5, 0, 0));
  // Restoring an archive's own snapshot leaves it as it was.
  EXPECT_EQ(archive_of(a), snapshot.at("archive"));

  // Both archives go on with revision 3 of the same dossier, differently.
  for (auto [archive, note] : {std::pair{&a, "in A"}, std::pair{&b, "in B"}}) {
    json::object latest = archive->get("/api/projects/" + id).obj();
    latest["desktopRevisionNote"] = note;
    ASSERT_EQ(save(*archive, latest).status, 200u);
  }
  json::value b_before = b.get("/api/projects/" + id).json;
  json::value diverged = a.get("/api/backup").json;
  // "Due" and both records match and are skipped. "Uno" conflicts at revision 3, so A's version is
  // stored as a copy with a new id instead of overwriting B's.
  Reply clone = b.post("/api/restore", diverged);
  ASSERT_EQ(clone.status, 200u) << clone.body;
  EXPECT_EQ(counts(clone), expected(0, 3, 1, 0));  // "Due" and both records skipped, "Uno" cloned
  // B's own "Uno" reads exactly as before the restore.
  EXPECT_EQ(b.get("/api/projects/" + id).json, b_before);
  json::array listed = b.get("/api/projects").obj().at("projects").as_array();
  ASSERT_EQ(listed.size(), 2u);
  // The copy is whichever entry is not B's "Uno", so the test does not rely on listing order.
  const json::value& copy = listed[0].at("id") == b_before.at("id") ? listed[1] : listed[0];
  EXPECT_EQ(copy.at("summary").at("revisionNote"), "in A");
  // The copy ends at revision 3 with A's note, so it holds A's whole history.
  EXPECT_EQ(copy.at("revision"), 3);
  json::value copied = b.get("/api/projects/" + std::string(copy.at("id").as_string())).json;
  // The stored copy carries its new id, not the id of "Uno".
  EXPECT_EQ(copied.at("id"), copy.at("id"));

  // A second run recognises the copy: nothing changes.
  json::value b_archive = archive_of(b);
  Reply again = b.post("/api/restore", diverged);
  ASSERT_EQ(again.status, 200u);
  // Six skipped: the three revisions of "Uno", now matched against the copy, the one revision of
  // "Due", and both records.
  EXPECT_EQ(counts(again), expected(0, 6, 0, 0));
  EXPECT_EQ(archive_of(b), b_archive);
}

TEST(ArchiveRestore, DifferingRecordsBecomeRecoveriesOnce) {
  ArchiveClient a;
  fill(a);
  json::value snapshot = a.get("/api/backup").json;
  ArchiveClient b;
  ASSERT_EQ(b.put("/api/draft/current", json::object{{"data", json::object{{"id", "current"}, {"dirty", false}}}}).status, 200u);
  Reply first = b.post("/api/restore", snapshot);
  ASSERT_EQ(first.status, 200u);
  // B's "current" differs from the snapshot's, so four items are added (three revisions and the
  // library record) and "current" becomes one recovery.
  EXPECT_EQ(counts(first), expected(4, 0, 0, 1));
  EXPECT_EQ(first.obj().at("recoveredDrafts").at(0).at("key"), "current");
  EXPECT_EQ(b.get("/api/draft/current").json.at("data").at("dirty"), false);  // the active one stays
  Reply second = b.post("/api/restore", snapshot);
  // The second run skips all five items, including "current", whose snapshot version is already a
  // recovery, so no second recovery appears.
  EXPECT_EQ(counts(second), expected(0, 5, 0, 0));
  EXPECT_EQ(b.get("/api/recoveries").json.at("recoveries").as_array().size(), 1u);

  // The recoveries travel with the snapshot and are not duplicated on the way back.
  json::value with_recovery = b.get("/api/backup").json;
  ArchiveClient c;
  Reply third = c.post("/api/restore", with_recovery);
  // The snapshot from B holds the recovery. In the empty archive C, five items are added and the
  // recovery is counted once. The second run skips six, recovery included.
  EXPECT_EQ(counts(third), expected(5, 0, 0, 1));
  EXPECT_EQ(counts(c.post("/api/restore", with_recovery)), expected(0, 6, 0, 0));
}

TEST(ArchiveRestore, MalformedSnapshotIsRefusedAndChangesNothing) {
  ArchiveClient a;
  fill(a);
  const json::value good = a.get("/api/backup").json;
  ArchiveClient b;
  // B holds one record, so "before" is not an empty archive. Each refused restore must leave it
  // exactly so.
  b.put("/api/draft/current", json::object{{"data", 1}});
  const json::value before = archive_of(b);

  // Copies the good snapshot, applies one change and serialises it, so each case breaks a single
  // rule.
  auto variant = [&](auto change) {
    json::value v = good;
    change(v.as_object());
    return json::serialize(v);
  };
  // Takes whichever project id comes first in the object; the lambdas below reuse it.
  const std::string first_id(good.at("archive").at("projects").as_object().begin()->key());
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"not JSON", "{\"format\":"},
      {"other format", variant([](json::object& s) { s["format"] = "ALTRO"; })},
      {"version 2", variant([](json::object& s) { s["version"] = 2; })},
      {"projects as a list", variant([](json::object& s) { s["archive"].as_object()["projects"] = json::array{}; })},
      {"no drafts", variant([](json::object& s) { s["archive"].as_object().erase("drafts"); })},
      {"id that is a path", variant([&](json::object& s) {
         auto& p = s["archive"].as_object()["projects"].as_object();
         // Copies a valid revision list under an id that is a path.
         p["../../evil"] = p[first_id];
       })},
      {"gap in the revisions", variant([&](json::object& s) {
         auto& list = s["archive"].as_object()["projects"].as_object()[first_id].as_array();
         // The last revision number no longer follows its predecessor.
         list.back().as_object()["desktopRevision"] = 9;
       })},
      {"key that is a path", variant([](json::object& s) {
         s["archive"].as_object()["drafts"].as_object()["../x"] = json::object{{"data", 1}};
       })},
      {"record without data", variant([](json::object& s) {
         s["archive"].as_object()["drafts"].as_object()["current"] = json::object{{"updatedAt", "x"}};
       })},
      {"recovery for a path", variant([](json::object& s) {
         s["archive"].as_object()["recoveries"] = json::object{
             {"r1", json::object{{"key", "/etc/passwd"}, {"draft", json::object{{"data", 1}}}}}};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = b.call("POST", "/api/restore", c.body);
    EXPECT_EQ(r.status, 400u) << r.body;
    EXPECT_FALSE(r.error().empty());
    // The snapshot is refused as a whole. Even where only one part is malformed, none of the valid
    // parts is merged.
    EXPECT_EQ(archive_of(b), before);
  }
}

}  // namespace
}  // namespace talven::test
