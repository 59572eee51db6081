// What the archive service accepts at its edges: numbers a double cannot hold, the deepest
// nesting it stores (and must restore from its own snapshots), whole numbers in queries and paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_client.hpp"
#include "support/launcher_process.hpp"

namespace talven::test {
namespace {

const std::string kTooLarge = "Il contenuto inviato contiene un numero troppo grande per essere conservato.";

std::string project_body(const std::string& extra) {
  return R"({"newProject":true,"project":{"app":"Talven","schema":2,"name":"Limiti","health":{"exposures":[]},)"
         R"("safety":{"app":"KSV5Project","scenarios":[]},"extra":)" + extra + "}}";
}

std::string snapshot_body(const std::string& data) {
  return R"({"format":"TALVEN_DESKTOP_BACKUP","version":1,"exportedAt":"2024-02-01T10:00:00.000Z",)"
         R"("archive":{"version":1,"projects":{},"drafts":{"current":{"updatedAt":"x","data":)" + data + "}}}}";
}

// `levels` arrays nested in one another.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

std::size_t files_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ArchiveLimits, NumbersBeyondAFiniteDoubleAreRefusedAndNothingIsStored) {
  ArchiveClient a;
  const std::string huge_integer = "1" + std::string(400, '0');
  struct Case {
    const char* what;
    std::string method, target, body;
  };
  const Case cases[] = {
      {"save", "POST", "/api/projects", project_body("[1, 1e400]")},
      {"save, negative", "POST", "/api/projects", project_body("{\"r\": -1.5e309}")},
      {"save, integer of 401 digits", "POST", "/api/projects", project_body(huge_integer)},
      {"draft", "PUT", "/api/draft/current", R"({"data":{"x":1e400}})"},
      {"restore", "POST", "/api/restore", snapshot_body("[1E+999]")},
      {"settings", "PUT", "/api/settings", R"({"retention":1e400})"},
      {"portable copy", "POST", "/api/export?name=Limiti", project_body("1e400")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = a.call(c.method, c.target, c.body);
    EXPECT_EQ(r.status, 400u) << r.body;
    EXPECT_EQ(r.error(), kTooLarge);
  }
  // Nothing reached the archive, and its snapshot is still plain JSON that restores.
  Reply backup = a.get("/api/backup");
  ASSERT_EQ(backup.status, 200u);
  EXPECT_EQ(backup.body.find("Infinity"), std::string::npos);
  EXPECT_TRUE(backup.obj().at("archive").at("projects").as_object().empty());
  EXPECT_TRUE(backup.obj().at("archive").at("drafts").as_object().empty());
  EXPECT_EQ(files_in(a.data_dir() / "Esportazioni"), 0u);
  EXPECT_EQ(a.call("POST", "/api/restore", backup.body).status, 200u);
  // The largest finite doubles and numbers that round to zero are still kept.
  EXPECT_EQ(a.call("POST", "/api/projects", project_body("[1.7976931348623157e308, -1e-400]")).status, 200u);
}

TEST(ArchiveLimits, EverySnapshotOfAcceptedSavesRestores) {
  // The deepest dossier and record the service takes (a body nests at most 200 levels).
  ArchiveClient a;
  ASSERT_EQ(a.call("POST", "/api/projects", project_body(nested(199))).status, 400u);
  Reply saved = a.call("POST", "/api/projects", project_body(nested(198)));
  ASSERT_EQ(saved.status, 200u) << saved.body;
  ASSERT_EQ(a.call("PUT", "/api/draft/current", "{\"data\":" + nested(200) + "}").status, 400u);
  ASSERT_EQ(a.call("PUT", "/api/draft/current", "{\"data\":" + nested(199) + "}").status, 200u);
  const std::string from_a = a.get("/api/backup").body;

  // Restored where "current" differs, the deep record is kept as a recovery: one level deeper in
  // the next snapshot, which must restore in its turn.
  ArchiveClient b;
  ASSERT_EQ(b.put("/api/draft/current", json::object{{"data", 1}}).status, 200u);
  Reply into_b = b.call("POST", "/api/restore", from_a);
  ASSERT_EQ(into_b.status, 200u) << into_b.body;
  EXPECT_EQ(into_b.obj().at("recoveredDrafts").as_array().size(), 1u);
  const std::string from_b = b.get("/api/backup").body;
  for (const std::string& snapshot : {from_a, from_b}) {
    ArchiveClient fresh;
    Reply r = fresh.call("POST", "/api/restore", snapshot);
    EXPECT_EQ(r.status, 200u) << r.body;
  }
  Reply back_into_a = a.call("POST", "/api/restore", from_b);
  EXPECT_EQ(back_into_a.status, 200u) << back_into_a.body;

  // A snapshot may not smuggle in a value deeper than a save accepts.
  Reply too_deep = b.call("POST", "/api/restore", snapshot_body(nested(200)));
  EXPECT_EQ(too_deep.status, 400u) << too_deep.body;
  EXPECT_EQ(too_deep.error(), "Il backup contiene dati annidati troppo in profondità.");
}

TEST(ArchiveLimits, WholeNumbersAreDigitsOnly) {
  ArchiveClient a;
  Reply saved = a.call("POST", "/api/projects", project_body("0"));
  ASSERT_EQ(saved.status, 200u);
  const std::string project = "/api/projects/" + std::string(saved.obj().at("id").as_string());
  ASSERT_EQ(a.put("/api/draft/current", json::object{{"data", 1}}).status, 200u);

  for (const std::string written : {"%201", "1%20", "+1", "%2B1", "01x", "1.0", "0x1", "-1", "", "1e0", "%091"}) {
    SCOPED_TRACE("\"" + written + "\"");
    for (const std::string& target : {project + "?baseRevision=" + written, "/api/draft/current?baseRevision=" + written}) {
      Reply r = a.del(target);
      EXPECT_EQ(r.status, 400u) << target << ": " << r.body;
      EXPECT_EQ(r.error(), "Revisione di partenza non valida.");
    }
    if (!written.empty()) {
      EXPECT_EQ(a.get(project + "/revisions/" + written).status, 400u);
    }
  }
  EXPECT_EQ(a.get(project + "/revisions/1").status, 200u);
  EXPECT_EQ(a.get("/api/draft/current").status, 200u);
  EXPECT_EQ(a.del(project + "?baseRevision=1").status, 200u);
  EXPECT_EQ(a.del("/api/draft/current?baseRevision=1").status, 200u);

  // The body cap from the environment follows the same rule: " 1" is not one megabyte.
  const std::string two_mb = R"({"data":")" + std::string(2 * 1024 * 1024, 'x') + "\"}";
  for (const auto& [cap, status] : {std::pair{"1", 413u}, std::pair{" 1", 200u}, std::pair{"+1", 200u}}) {
    Launcher::Options options;
    options.env["TALVEN_MAX_BODY_MB"] = cap;
    Launcher t = Launcher::start(options);
    HttpConnection connection(t.port());
    connection.write_raw("PUT /api/draft/big HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() +
                         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(two_mb.size()) + "\r\n\r\n");
    if (status == 200) connection.write_raw(two_mb);  // a refused body is never read
    EXPECT_EQ(connection.read_response().status, status) << "\"" << cap << "\"";
  }
}

}  // namespace
}  // namespace talven::test
