// The archive under pressure, through real launcher processes: concurrent saves from two
// launchers on one folder, and launchers killed in the middle of writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "archive/archive_client.hpp"
#include "support/launcher_process.hpp"

namespace talven::test {
namespace {

namespace fs = std::filesystem;

// With new_project false the dossier is saved over an existing one, taken from an earlier reply
// along with its id and desktopRevision.
Reply save(ArchiveClient& a, const json::object& project, bool new_project = false) {
  return a.post("/api/projects", json::object{{"project", project}, {"newProject", new_project}});
}

// Reads the archive file directly, as a second opinion on what the service reports.
class ArchiveFile {
 public:
  explicit ArchiveFile(const fs::path& dir) {
    // Opened read-only; a failed open is reported, and the queries that follow then fail their own
    // checks.
    EXPECT_EQ(sqlite3_open_v2((dir / "talven-archivio.sqlite").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~ArchiveFile() { sqlite3_close(db_); }
  std::vector<std::vector<std::string>> rows(const char* sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        // NULL columns come back as a null pointer and are stored as empty strings.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        row.emplace_back(text ? text : "");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(ArchiveDurability, ConcurrentSavesFromTwoLaunchersOnOneFolder) {
  TempDir dir;
  ArchiveClient first({.data_dir = dir.path(), .env = {}});
  ArchiveClient second({.data_dir = dir.path(), .env = {}});
  // The two launchers share one archive file but each listens on its own port.
  ASSERT_NE(first.port(), second.port());
  Reply created = save(first, dossier("Conteso"), true);
  ASSERT_EQ(created.status, 200u);
  const std::string id(created.obj().at("id").as_string());

  constexpr int kRounds = 4, kWritersPerLauncher = 6;
  for (int round = 1; round <= kRounds; ++round) {
    json::object base = first.get("/api/projects/" + id).obj();
    // Creation gives revision 1 and each round adds exactly one, so round 3 starts from revision
    // 3.
    ASSERT_EQ(base.at("desktopRevision"), round);
    std::atomic<int> ok{0}, refused{0}, other{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2 * kWritersPerLauncher; ++w) {
      writers.emplace_back([&, w] {
        // All twelve writers start from the same base revision; only the note differs.
        json::object mine = base;
        mine["desktopRevisionNote"] = "scrittore " + std::to_string(w);
        // Odd writers go to the second launcher and even ones to the first: six each.
        Reply r = save(w % 2 ? second : first, mine);
        (r.status == 200 ? ok : r.status == 409 ? refused : other)++;
      });
    }
    for (auto& t : writers) t.join();
    // Every writer names the same base, so only one save may land; the other eleven must be
    // refused with 409, and none may fail any other way.
    EXPECT_EQ(ok.load(), 1) << "round " << round;
    EXPECT_EQ(refused.load(), 2 * kWritersPerLauncher - 1);
    EXPECT_EQ(other.load(), 0);
  }
  json::array revisions = second.get("/api/projects/" + id + "/revisions").obj().at("revisions").as_array();
  // One revision from creation plus one per round: five, numbered 1 to 5 in order.
  ASSERT_EQ(revisions.size(), static_cast<std::size_t>(kRounds + 1));
  for (std::size_t i = 0; i < revisions.size(); ++i) EXPECT_EQ(revisions[i].at("revision"), static_cast<std::int64_t>(i + 1));
}

TEST(ArchiveDurability, KilledLauncherLeavesAConsistentArchive) {
  TempDir dir;
  // A fixed seed makes the kill delays the same in every test run.
  std::mt19937 random(20240501);
  std::mutex lock;
  // Only saves the service answered with 200 go here; each must later be found in the file with
  // its note.
  std::map<std::pair<std::string, std::int64_t>, std::string> acknowledged;  // (id, revision) → note

  ArchiveClient a({.data_dir = dir.path(), .env = {}});
  // A snapshot with one dossier of two revisions, restored again and again under fresh ids.
  Reply seed = save(a, dossier("Seme"), true);
  ASSERT_EQ(seed.status, 200u);
  json::value snapshot = a.get("/api/backup").json;

  for (int run = 0; run < 6; ++run) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    // Savers: each keeps one dossier of its own and saves it again and again.
    for (int w = 0; w < 3; ++w) {
      workers.emplace_back([&, w] {
        try {
          Reply r = save(a, dossier("Lavoro " + std::to_string(w)), true);
          // If the launcher is already gone, the saver simply ends.
          if (r.status != 200) return;
          json::object current = a.get("/api/projects/" + std::string(r.obj().at("id").as_string())).obj();
          for (int n = 0; !stop; ++n) {
            std::string note = "run " + std::to_string(run) + " scrittore " + std::to_string(w) + " giro " + std::to_string(n);
            current["desktopRevisionNote"] = note;
            current["inventory"] = json::array{json::object{{"id", std::string(20000, 'x')}}};  // a few pages per revision
            Reply saved = save(a, current);
            if (saved.status != 200) return;
            std::lock_guard g(lock);
            // Three savers write this map, so the lock guards it.
            acknowledged[{std::string(saved.obj().at("id").as_string()), saved.obj().at("desktopRevision").as_int64()}] = note;
            // The next save then names the revision just written as its base.
            current["desktopRevision"] = saved.obj().at("desktopRevision");
          }
        } catch (const std::exception&) {  // the launcher was killed under us
        }
      });
    }
    // Trash moves back and forth, restores of a snapshot under a fresh id, backups and exports.
    workers.emplace_back([&] {
      try {
        const std::string seed_id(seed.obj().at("id").as_string());
        for (int n = 0; !stop; ++n) {
          a.del("/api/projects/" + seed_id);
          a.post("/api/projects/" + seed_id + "/restore", json::object{{"baseRevision", 1}});
          json::value copy = snapshot;
          // The snapshot's only project is put back under a key made of the run and loop numbers,
          // so every restore adds a dossier under a new id.
          auto& projects = copy.at("archive").at("projects").as_object();
          json::value history = projects.begin()->value();
          projects.clear();
          projects[std::to_string(run) + "-" + std::to_string(n)] = history;
          // Replies are ignored here: only the state left on disk is checked.
          a.post("/api/restore", copy);
          a.post("/api/backups/run", json::object{});
          // A large body that is still valid JSON: 50000 spaces before an empty object.
          a.call("POST", "/api/export?name=copia", std::string(50000, ' ') + "{}");
        }
      } catch (const std::exception&) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 600)(random)));
    // The kill comes before stop is set, so workers are caught in the middle of requests; their
    // next call throws and the catch ends them.
    a.kill();
    stop = true;
    for (auto& t : workers) t.join();

    // The next start must open the archive as it was after the last completed transaction.
    a.restart();
  }

  // After the last restart, every file in the exports and backup folders must be complete JSON,
  // with no dot-named temporary file left.
  for (const fs::path& folder : {dir.path() / "Esportazioni", dir.path() / "Backup automatici"}) {
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.starts_with(".")) << "file temporaneo rimasto: " << name;
      std::ifstream in(e.path());
      std::string text{std::istreambuf_iterator<char>(in), {}};
      boost::system::error_code ec;
      json::parse(text, ec);
      EXPECT_FALSE(ec) << "file incompleto: " << name;
    }
  }
  // The launcher is stopped before the archive file is read directly.
  a.kill();

  ArchiveFile file(dir.path());
  // SQLite's integrity check returns the single row "ok" when it finds no damage.
  EXPECT_EQ(file.rows("PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
  // Every dossier holds exactly revisions 1…latest: nothing half-written, nothing half-moved.
  EXPECT_TRUE(file.rows("SELECT p.id FROM projects p WHERE p.revision < 1 OR p.revision <> "
                        "(SELECT COUNT(*) FROM revisions r WHERE r.project = p.id) OR p.revision <> "
                        "(SELECT MAX(revision) FROM revisions r WHERE r.project = p.id)")
                  .empty());
  // No revision may belong to a dossier that no longer exists.
  EXPECT_TRUE(file.rows("SELECT project FROM revisions WHERE project NOT IN (SELECT id FROM projects)").empty());
  ASSERT_FALSE(acknowledged.empty());
  std::size_t checked = 0;
  for (const auto& row : file.rows("SELECT project, revision, data FROM revisions")) {
    json::value data = json::parse(row[2]);
    auto it = acknowledged.find({row[0], std::stoll(row[1])});
    // Rows never acknowledged, such as restored dossiers or a save whose reply was lost in the
    // kill, are skipped.
    if (it == acknowledged.end()) continue;
    EXPECT_EQ(data.at("desktopRevisionNote").as_string(), it->second);
    ++checked;
  }
  // Matching the map's size means no acknowledged revision was lost.
  EXPECT_EQ(checked, acknowledged.size()) << "revisioni confermate mancanti";
}

}  // namespace
}  // namespace talven::test
