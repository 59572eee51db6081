// Archive service figures, through the real launcher over HTTP (not part of the tests):
//   - save of a 5 MB dossier, median, as a ratio to a bare SQLite insert of the same bytes with the
//     same durability (rollback journal, synchronous=FULL, one transaction per write);
//   - listing an archive of 1,000 dossiers;
//   - snapshot of an archive holding 1,000 revisions.
#include <sqlite3.h>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/launcher_process.hpp"

namespace json = boost::json;
using talven::test::HttpRequest;
using talven::test::Launcher;
using talven::test::TempDir;

namespace {

// Timing spread of one measured action, in milliseconds.
struct Figures {
  double min, median, max;
};

// Calls `once` `runs` times, timing each call on the steady clock, then sorts the times so the
// median is the middle element: with kRuns = 9 it is the fifth fastest. `runs` must be at least 1,
// since front() on an empty vector is undefined.
Figures measure(int runs, const std::function<void()>& once) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    once();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void print(const char* what, const Figures& f) {
  std::printf("%-44s median %9.2f ms   (min %9.2f, max %9.2f)\n", what, f.median, f.min, f.max);
}

// The dossier's size is set by `padding`: its one inventory item carries an "sds" string of that
// many 'x' characters, so a padding of 5 MiB gives a serialized object a little over 5 MiB.
json::object project(const std::string& name, std::size_t padding) {
  return {{"app", "Talven"}, {"schema", 2}, {"name", name}, {"company", json::object{{"name", "Ditta " + name}}},
          {"inventory", json::array{json::object{{"sds", std::string(padding, 'x')}}}}};
}

HttpRequest post(const std::string& target, const json::value& body) {
  return {"POST", target, {{"Content-Type", "application/json"}}, json::serialize(body)};
}

}  // namespace

int main() {
  constexpr int kRuns = 9;
  // 5 << 20 = 5,242,880 bytes.
  const std::size_t five_mb = 5u << 20;

  // Bare SQLite: the same bytes, the same durability.
  TempDir bare_dir;
  sqlite3* db = nullptr;
  sqlite3_open((bare_dir.path() / "bare.sqlite").c_str(), &db);
  // journal_mode=DELETE with synchronous=FULL gives the durability the archive save is compared
  // against.
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; CREATE TABLE t(id INTEGER PRIMARY KEY, data TEXT)",
               nullptr, nullptr, nullptr);
  // Serialized once, outside the timed loop, so only the insert is timed; SQLITE_STATIC below
  // requires this string to outlive every step.
  const std::string bytes = json::serialize(project("Grande", five_mb));
  Figures bare = measure(kRuns, [&] {
    sqlite3_stmt* st = nullptr;
    // Each timed write is its own transaction, opened with BEGIN IMMEDIATE and committed, so every
    // run pays a full commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO t(data) VALUES(?)", -1, &st, nullptr);
    sqlite3_bind_text64(st, 1, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  sqlite3_close(db);

  Launcher launcher = Launcher::start();
  // The first save creates the dossier, and its answer supplies the id that every timed save
  // reuses.
  auto created = launcher.request(post("/api/projects", json::object{{"project", project("Grande", five_mb)}, {"newProject", true}}));
  json::object big = project("Grande", five_mb);
  big["id"] = json::parse(created.body).at("id");
  big["desktopRevision"] = 1;
  Figures save = measure(kRuns, [&] {
    auto answer = launcher.request(post("/api/projects", json::object{{"project", big}}));
    // Each timed save sends the desktopRevision returned by the previous one, so consecutive saves
    // chain on each other's revisions.
    big["desktopRevision"] = json::parse(answer.body).at("desktopRevision");
  });

  // 1,000 dossiers with one revision each, brought in by one restore.
  json::object projects;
  // Builds the restore body: ids bench-0 to bench-999, each mapped to a one-element revision array
  // whose dossier carries 2000 bytes of padding.
  for (int i = 0; i < 1000; ++i) {
    json::object p = project("Fascicolo " + std::to_string(i), 2000);
    std::string id = "bench-" + std::to_string(i);
    p["id"] = id;
    p["desktopRevision"] = 1;
    projects[id] = json::array{p};
  }
  Launcher many = Launcher::start();
  many.request(post("/api/restore", json::object{{"format", "TALVEN_DESKTOP_BACKUP"},
                                                 {"version", 1},
                                                 {"archive", json::object{{"version", 1}, {"projects", projects}, {"drafts", json::object{}}}}}));
  // Both figures are taken on `many` only after the restore request has returned.
  Figures list = measure(kRuns, [&] { many.get("/api/projects"); });
  Figures snapshot = measure(kRuns, [&] { many.get("/api/backup"); });

  std::printf("Archive service, %d runs each\n", kRuns);
  print("bare SQLite insert of 5 MB", bare);
  print("save of a 5 MB dossier", save);
  // Ratio of the two medians; for example, 40 ms over 20 ms prints 2.00.
  std::printf("%-44s %9.2f\n", "ratio save / bare insert (median)", save.median / bare.median);
  print("listing 1,000 dossiers", list);
  print("snapshot of 1,000 revisions", snapshot);
  many.quit();
  launcher.quit();
  return 0;
}
