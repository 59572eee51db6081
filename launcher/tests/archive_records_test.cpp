// Named records (drafts, the product library) and recoveries over HTTP.
#include <gtest/gtest.h>

#include "archive/archive_client.hpp"

namespace talven::test {
namespace {

// Builds a library record with `items` entries named LIB-0, LIB-1, and so on, so records built
// with different counts compare unequal.
json::object library(int items) {
  json::array list;
  for (int i = 0; i < items; ++i) list.push_back(json::object{{"id", "LIB-" + std::to_string(i)}});
  return json::object{{"schema", "tln-library-1"}, {"items", list}, {"files", json::object{}}};
}

// A snapshot holding only the record `key` with `data`.
json::object snapshot_with_record(const std::string& key, const json::value& data) {
  // Uses the same format as the /api/backup output. It has no projects, so a restore touches only
  // the record `key`.
  return json::object{{"format", "TALVEN_DESKTOP_BACKUP"},
                      {"version", 1},
                      {"exportedAt", "2024-02-01T10:00:00.000Z"},
                      {"archive", json::object{{"version", 1},
                                               {"projects", json::object{}},
                                               {"drafts", json::object{{key, json::object{{"updatedAt", "2024-02-01T09:00:00.000Z"}, {"data", data}}}}}}}};
}

TEST(ArchiveRecords, PutChecksTheBaseRevision) {
  ArchiveClient a;
  const std::string path = "/api/draft/inventory-library";
  // A record that was never written answers 404.
  EXPECT_EQ(a.get(path).status, 404u);

  // Base 0 on a missing record creates revision 1.
  Reply first = a.put(path, json::object{{"data", library(1)}, {"baseRevision", 0}});
  ASSERT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.obj().at("revision"), 1);

  // A second writer that also read "missing" is refused and the stored data stays.
  Reply stale = a.put(path, json::object{{"data", library(5)}, {"baseRevision", 0}});
  // Both writers read "missing" and sent base 0. Only the first one lands, so this write is stale.
  EXPECT_EQ(stale.status, 409u);
  EXPECT_FALSE(stale.error().empty());
  Reply stored = a.get(path);
  ASSERT_EQ(stored.status, 200u);
  EXPECT_EQ(stored.obj().at("revision"), 1);
  EXPECT_EQ(stored.obj().at("data"), json::value(library(1)));

  // Base 1 matches the stored revision, so this write makes revision 2.
  ASSERT_EQ(a.put(path, json::object{{"data", library(2)}, {"baseRevision", 1}}).status, 200u);
  // Draft writes without a base revision always land.
  Reply unchecked = a.put(path, json::object{{"data", library(3)}});
  ASSERT_EQ(unchecked.status, 200u);
  // The unchecked write still counts up, from 2 to 3.
  EXPECT_EQ(unchecked.obj().at("revision"), 3);
  // A body without "data" is refused even when its base is correct, and the record stays at
  // revision 3.
  EXPECT_EQ(a.put(path, json::object{{"baseRevision", 3}}).status, 400u);  // no data

  // Delete takes the base in the query string. Base 2 is stale now that the record is at 3.
  EXPECT_EQ(a.del(path + "?baseRevision=2").status, 409u);
  ASSERT_EQ(a.del(path + "?baseRevision=3").status, 200u);
  EXPECT_EQ(a.get(path).status, 404u);
  // Deleting a record that is missing answers 404, not 409.
  EXPECT_EQ(a.del(path).status, 404u);
}

TEST(ArchiveRecords, KeysFollowAStrictPattern) {
  ArchiveClient a;
  // A key may hold "/", ":", "." and "-". "draft/current" is one key with a slash in it, and GET
  // returns the key as written.
  for (const char* key : {"current", "draft/current", "inventory-library", "health:abc.1"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(a.put(std::string("/api/draft/") + key, json::object{{"data", 1}}).status, 200u);
    EXPECT_EQ(a.get(std::string("/api/draft/") + key).obj().at("key"), key);
  }
  // Escapes are decoded before the key is checked. A parent segment, NUL, leading slash, space and
  // trailing slash each get 400.
  for (const char* key : {"..%2Fx", "a%2F..%2Fb", "x%00y", "%2Fabs", "a%20b", "trailing%2F"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(a.put(std::string("/api/draft/") + key, json::object{{"data", 1}}).status, 400u);
  }
}

TEST(ArchiveRecords, ListsTheKeysOfAPrefix) {
  ArchiveClient a;
  // "_" and "%" are ordinary characters of a prefix, never wildcards.
  for (const char* key : {"TLN:S:PROJECT:b", "TLN:S:PROJECT:a", "TLN:S:DRAFT", "TLN:H:DRAFT", "TLNxS:PROJECT:c", "current"}) {
    ASSERT_EQ(a.put(std::string("/api/draft/") + key, json::object{{"data", key}}).status, 200u);
  }
  // This rewrites an existing key: "TLN:S:PROJECT:a" goes to revision 2 and the key count stays at
  // six.
  ASSERT_EQ(a.put("/api/draft/TLN:S:PROJECT:a", json::object{{"data", 2}}).status, 200u);
  // Collects the keys in the order the listing returns them.
  auto keys = [&](const std::string& query) {
    Reply list = a.get("/api/draft" + query);
    EXPECT_EQ(list.status, 200u) << list.body;
    std::vector<std::string> out;
    for (const auto& r : list.obj().at("records").as_array()) out.emplace_back(r.at("key").as_string());
    return out;
  };
  // A percent-encoded prefix behaves like the raw one. Results come sorted by key, and
  // "TLNxS:PROJECT:c" is left out.
  EXPECT_EQ(keys("?prefix=TLN%3AS%3APROJECT%3A"), (std::vector<std::string>{"TLN:S:PROJECT:a", "TLN:S:PROJECT:b"}));
  EXPECT_EQ(keys("?prefix=TLN:S:"), (std::vector<std::string>{"TLN:S:DRAFT", "TLN:S:PROJECT:a", "TLN:S:PROJECT:b"}));
  EXPECT_EQ(keys("?prefix=TLN_S"), std::vector<std::string>{});
  // Without a prefix, all six keys are listed.
  EXPECT_EQ(keys("").size(), 6u);
  Reply one = a.get("/api/draft?prefix=TLN:S:PROJECT:a");
  // The listing shows the latest revision of each record.
  EXPECT_EQ(one.obj().at("records").as_array()[0].at("revision"), 2);
  // The prefix is checked like a key.
  EXPECT_EQ(a.get("/api/draft?prefix=..%2Fx").status, 400u);
}

TEST(ArchiveRecords, RecoveryApplySwapsWithTheActiveRecord) {
  ArchiveClient a;
  const std::string path = "/api/draft/inventory-library";
  // The active record is at revision 1 and holds library(1).
  ASSERT_EQ(a.put(path, json::object{{"data", library(1)}, {"baseRevision", 0}}).status, 200u);
  // The snapshot's record differs from the active one, so the restore keeps it as a recovery
  // instead of overwriting. The reply names that recovery by key and id.
  Reply restored = a.post("/api/restore", snapshot_with_record("inventory-library", library(7)));
  ASSERT_EQ(restored.status, 200u) << restored.body;
  const json::array& offered = restored.obj().at("recoveredDrafts").as_array();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].at("key"), "inventory-library");
  const std::string id(offered[0].at("id").as_string());

  json::value list = a.get("/api/recoveries").json;
  ASSERT_EQ(list.at("recoveries").as_array().size(), 1u);
  EXPECT_EQ(list.at("recoveries").at(0).at("id").as_string(), id);
  EXPECT_EQ(list.at("recoveries").at(0).at("key"), "inventory-library");
  Reply one = a.get("/api/recoveries/" + id);
  ASSERT_EQ(one.status, 200u);
  // The recovery keeps the data and updatedAt from the snapshot.
  EXPECT_EQ(one.obj().at("draft").at("data"), json::value(library(7)));
  EXPECT_EQ(one.obj().at("draft").at("updatedAt"), "2024-02-01T09:00:00.000Z");

  // A stale base changes nothing.
  EXPECT_EQ(a.post("/api/recoveries/" + id + "/apply", json::object{{"baseRevision", 0}}).status, 409u);
  EXPECT_EQ(a.get(path).obj().at("data"), json::value(library(1)));
  EXPECT_EQ(a.get("/api/recoveries").json.at("recoveries").as_array().size(), 1u);

  // Applying writes the recovery as revision 2 of the active record, answers the new data and
  // removes the applied recovery.
  Reply applied = a.post("/api/recoveries/" + id + "/apply", json::object{{"baseRevision", 1}});
  ASSERT_EQ(applied.status, 200u) << applied.body;
  EXPECT_EQ(applied.obj().at("data"), json::value(library(7)));
  EXPECT_EQ(a.get(path).obj().at("revision"), 2);
  EXPECT_EQ(a.get(path).obj().at("data"), json::value(library(7)));
  EXPECT_EQ(a.get("/api/recoveries/" + id).status, 404u);

  // The replaced record is now the one recovery left; applying it swaps back.
  json::value after = a.get("/api/recoveries").json;
  ASSERT_EQ(after.at("recoveries").as_array().size(), 1u);
  // The library(1) that was replaced is kept as a new recovery. Applying it with base 2 writes
  // revision 3, holding library(1) again.
  const std::string back(after.at("recoveries").at(0).at("id").as_string());
  EXPECT_EQ(a.get("/api/recoveries/" + back).json.at("draft").at("data"), json::value(library(1)));
  ASSERT_EQ(a.post("/api/recoveries/" + back + "/apply", json::object{{"baseRevision", 2}}).status, 200u);
  EXPECT_EQ(a.get(path).obj().at("data"), json::value(library(1)));
  EXPECT_EQ(a.get(path).obj().at("revision"), 3);
}

}  // namespace
}  // namespace talven::test
