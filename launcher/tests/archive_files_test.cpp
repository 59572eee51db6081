// Files the archive writes for the user and the folders it works in, over HTTP: portable
// copies, the archive folder change, settings, automatic backups and the remembered port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "archive/archive_client.hpp"
#include "support/launcher_process.hpp"

namespace talven::test {
namespace {

namespace fs = std::filesystem;

// Percent-encodes every byte except letters, digits, '-', '_' and '.', high nibble first: a
// newline, byte 0x0A, becomes "%0A", and each byte of an accented letter's UTF-8 form is escaped
// on its own.
std::string url_encode(const std::string& s) {
  std::ostringstream out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out << c;
    else out << '%' << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  }
  return out.str();
}

std::string read(const fs::path& p) {
  // Binary mode, so the comparison sees the file's bytes exactly.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A path in an answer, as a path of this machine.
fs::path local(const json::value& named) { return target().local(named.as_string()); }

// Asks the service where it writes portable copies, instead of assuming a folder.
fs::path exports_of(ArchiveClient& a) { return local(a.get("/api/settings").obj().at("exportsDir")); }

// A dialog stand-in speaking zenity's arguments: prints `answer`, or exits 1 (dismissed) when empty.
fs::path dialog_script(const fs::path& dir, const std::string& answer) {
  fs::path script = dir / "dialog.sh";
  std::ofstream(script) << "#!/bin/sh\n" << (answer.empty() ? "exit 1\n" : "echo '" + answer + "'\n");
  // owner_all makes the script executable by the test's user.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so comparisons don't depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ArchiveFiles, ExportNamesStayInsideTheExportsFolder) {
  ArchiveClient a;
  const fs::path exports = exports_of(a);
  const std::string body = "{\n  \"app\": \"Talven\"\n}";
  struct Case {
    std::string requested, written;
  };
  // Each case pairs a requested name with the one the service must write: folder parts are
  // dropped, "CON" gets a leading underscore, ':' and newlines become '_', a trailing dot is
  // trimmed, ".json" is added unless present, an empty name becomes Fascicolo.json and 300 letters
  // are cut to 150.
  const Case cases[] = {
      {"../x", "x.json"},
      {"C:\\y", "y.json"},
      {"CON.json", "_CON.json"},
      {"a:b", "a_b.json"},
      {"fine.", "fine.json"},
      {"Ditta a_b_c.talvenhs.json", "Ditta a_b_c.talvenhs.json"},
      {"riga\nnuova", "riga_nuova.json"},
      {"", "Fascicolo.json"},
      {std::string(300, 'n'), std::string(150, 'n') + ".json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // The name is encoded into the query string, so the backslash, colon and newline arrive
    // intact.
    Reply r = a.call("POST", "/api/export?name=" + url_encode(c.requested), body);
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.obj().at("name").as_string(), c.written);
    EXPECT_EQ(local(r.obj().at("path")), exports / c.written);
    EXPECT_EQ(read(exports / c.written), body);  // the text exactly as sent
  }
  // A second copy under the same name never replaces the first.
  Reply again = a.call("POST", "/api/export?name=x.json", "{}");
  EXPECT_EQ(again.obj().at("name"), "x (2).json");
  EXPECT_EQ(read(exports / "x.json"), body);
  // A body that isn't JSON is refused and leaves no file.
  EXPECT_EQ(a.call("POST", "/api/export?name=z", "{nope").status, 400u);
  EXPECT_FALSE(fs::exists(exports / "z.json"));
  for (const auto& name : names_in(exports)) EXPECT_FALSE(name.starts_with(".")) << name;  // no temporary files
}

TEST(ArchiveFiles, ExportWithTheSaveDialog) {
  if (target().windows) GTEST_SKIP() << "the system's save dialog cannot be answered under Wine without a display";
  TempDir tools, elsewhere;
  const fs::path chosen = elsewhere.path() / "scelto.json";
  // TALVEN_DIALOG points the launcher at the script, and choose=1 asks for the dialog, whose
  // printed path takes the place of the name.
  ArchiveClient picks({.data_dir = std::nullopt, .env = {{"TALVEN_DIALOG", dialog_script(tools.path(), chosen.string()).string()}}});
  Reply written = picks.call("POST", "/api/export?name=a&choose=1", "[1]");
  ASSERT_EQ(written.status, 200u) << written.body;
  EXPECT_EQ(written.obj().at("path").as_string(), chosen.string());
  EXPECT_EQ(read(chosen), "[1]");

  TempDir other_tools;
  ArchiveClient dismisses({.data_dir = std::nullopt, .env = {{"TALVEN_DIALOG", dialog_script(other_tools.path(), "").string()}}});
  // The script exits 1 here, so the reply is a cancellation and the exports folder stays empty.
  EXPECT_EQ(dismisses.call("POST", "/api/export?name=a&choose=1", "[1]").json, json::parse(R"({"cancelled":true})"));
  EXPECT_TRUE(names_in(exports_of(dismisses)).empty());
}

TEST(ArchiveFiles, FolderChangeAcceptsOnlyWritableAbsoluteFolders) {
  TempDir home, elsewhere;
  const fs::path file = elsewhere.path() / "file.txt";
  std::ofstream(file) << "x";
  fs::create_directory(elsewhere.path() / "sub");
  ArchiveClient a({.data_dir = home.path(), .env = {}});
  ASSERT_EQ(a.post("/api/projects", json::object{{"project", dossier("Casa")}, {"newProject", true}}).status, 200u);
  const json::value before = a.get("/api/settings").json;

  // A folder only root can write to when running unprivileged; /proc refuses everyone.
  const fs::path unwritable = geteuid() == 0 ? fs::path("/proc") : fs::path("/");
  struct Case {
    const char* what;
    json::object body;
    unsigned status;
  };
  const Case cases[] = {
      {"relative path", {{"path", "archivio"}}, 400},
      {"a file", {{"path", target().path(file)}}, 400},
      {"missing", {{"path", target().path(elsewhere.path() / "manca")}}, 400},
      {"unwritable", {{"path", target().path(unwritable)}}, 400},
      {"nothing given", json::object{}, 400},
  };
  // Every refusal must give an error message and leave the settings exactly as before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = a.post("/api/settings/folder", c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(a.get("/api/settings").json, before);
  }
  // The same folder spelled differently keeps the open archive.
  Reply same = a.post("/api/settings/folder", json::object{{"path", target().path(home.path() / "." / "Esportazioni" / "..")}});
  ASSERT_EQ(same.status, 200u) << same.body;
  EXPECT_EQ(same.obj().at("changed"), false);
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 1u);

  // A real change opens an empty archive there, remembered at the next start; the old one stays.
  const fs::path spelled = elsewhere.path() / "sub" / ".." / "sub";
  Reply moved = a.post("/api/settings/folder", json::object{{"path", target().path(spelled)}});
  ASSERT_EQ(moved.status, 200u) << moved.body;
  EXPECT_EQ(moved.obj().at("changed"), true);
  EXPECT_EQ(local(moved.obj().at("dataDir")), fs::canonical(elsewhere.path() / "sub"));
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 0u);
  // After the restart the new folder is still the archive folder, so the choice was saved.
  a.restart();
  EXPECT_EQ(local(a.get("/api/settings").obj().at("dataDir")), fs::canonical(elsewhere.path() / "sub"));
  // Switching back finds the old archive with its dossier untouched.
  ASSERT_EQ(a.post("/api/settings/folder", json::object{{"path", target().path(home.path())}}).status, 200u);
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 1u);
}

TEST(ArchiveFiles, AccentedFolderAndFileNamesKeepTheirLetters) {
  TempDir home, elsewhere;
  // Canonical so the folder compares equal to the one the service reports, even if the temporary
  // path passes through a symbolic link.
  const fs::path folder = fs::canonical(elsewhere.path()) / "Società Città dei Documenti";
  fs::create_directory(folder);
  ArchiveClient a({.data_dir = home.path(), .env = {}});
  Reply moved = a.post("/api/settings/folder", json::object{{"path", target().path(folder)}});
  ASSERT_EQ(moved.status, 200u) << moved.body;
  EXPECT_EQ(local(moved.obj().at("dataDir")), folder);
  ASSERT_EQ(a.post("/api/projects", json::object{{"project", dossier("Però")}, {"newProject", true}}).status, 200u);
  EXPECT_TRUE(fs::exists(folder / "talven-archivio.sqlite"));

  const std::string name = "Ditta Però è già.json";
  // The same name is exported twice: the first copy keeps it, the second gets " (2)", with the
  // accents kept in both.
  for (const std::string& written : {name, std::string("Ditta Però è già (2).json")}) {
    Reply copy = a.call("POST", "/api/export?name=" + url_encode(name), "{}");
    ASSERT_EQ(copy.status, 200u) << copy.body;
    EXPECT_EQ(copy.obj().at("name").as_string(), written);
    EXPECT_EQ(local(copy.obj().at("path")), folder / "Esportazioni" / written);
    EXPECT_EQ(read(folder / "Esportazioni" / written), "{}");
  }
  a.restart();  // the chosen folder is found again by its name
  EXPECT_EQ(local(a.get("/api/settings").obj().at("dataDir")), folder);
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 1u);
}

TEST(ArchiveFiles, WithoutAFolderGivenTheArchiveIsTALVENInTheUsersDocuments) {
  if (!target().windows) GTEST_SKIP() << "the Windows known folder; the Linux documents folder is the XDG one";
  // nullopt removes TALVEN_DATA_DIR from the launcher's environment, so it falls back to its
  // default folder.
  ArchiveClient a({.data_dir = std::nullopt, .env = {{"TALVEN_DATA_DIR", std::nullopt}}});
  const json::object settings = a.get("/api/settings").obj();
  const std::string data_dir(settings.at("dataDir").as_string());
  EXPECT_TRUE(std::regex_match(data_dir, std::regex(R"(C:\\users\\[^\\]+\\Documents\\TALVEN)"))) << data_dir;
  // Exports live in the Esportazioni subfolder of the archive folder.
  EXPECT_EQ(settings.at("exportsDir").as_string(), data_dir + "\\Esportazioni");
  EXPECT_EQ(a.post("/api/projects", json::object{{"project", dossier("Documenti")}, {"newProject", true}}).status, 200u);
}

TEST(ArchiveFiles, FolderDialogAbsentDismissedOrAnswering) {
  if (target().windows) GTEST_SKIP() << "the system's folder dialog cannot be answered under Wine without a display";
  TempDir tools, chosen;
  // The dialog program doesn't exist, so the request fails with an error that names zenity.
  ArchiveClient absent({.data_dir = std::nullopt, .env = {{"TALVEN_DIALOG", (tools.path() / "manca").string()}}});
  Reply r = absent.post("/api/settings/folder", json::object{{"choose", true}});
  EXPECT_EQ(r.status, 400u);
  EXPECT_NE(r.error().find("zenity"), std::string::npos) << r.body;

  TempDir other_tools;
  ArchiveClient dismisses({.data_dir = std::nullopt, .env = {{"TALVEN_DIALOG", dialog_script(other_tools.path(), "").string()}}});
  Reply cancelled = dismisses.post("/api/settings/folder", json::object{{"choose", true}});
  EXPECT_EQ(cancelled.json, json::parse(R"({"cancelled":true})"));

  ArchiveClient answers({.data_dir = std::nullopt, .env = {{"TALVEN_DIALOG", dialog_script(tools.path(), chosen.path().string()).string()}}});
  Reply picked = answers.post("/api/settings/folder", json::object{{"choose", true}});
  ASSERT_EQ(picked.status, 200u) << picked.body;
  // The answered folder is accepted and reported in canonical form.
  EXPECT_EQ(picked.obj().at("dataDir").as_string(), fs::canonical(chosen.path()).string());
}

TEST(ArchiveFiles, SettingsTakeOnlyTheDialogValues) {
  ArchiveClient a;
  json::object defaults = a.get("/api/settings").obj();
  EXPECT_EQ(defaults.at("autosaveMinutes"), 3);
  EXPECT_EQ(defaults.at("backupMinutes"), 0);
  EXPECT_EQ(defaults.at("retention"), 10);
  EXPECT_TRUE(defaults.at("lastBackup").is_null());
  // Both folders are reported in canonical form, with backups in the Backup automatici subfolder.
  EXPECT_EQ(local(defaults.at("dataDir")), fs::canonical(a.data_dir()));
  EXPECT_EQ(local(defaults.at("backupsDir")), fs::canonical(a.data_dir()) / "Backup automatici");

  // Values outside the dialog's choices are refused: 7 and 20 minutes, a retention of 0 or 366, a
  // fraction and a number written as a string.
  for (const char* bad : {R"({"autosaveMinutes":7})", R"({"backupMinutes":20})", R"({"retention":0})", R"({"retention":366})",
                          R"({"retention":2.5})", R"({"retention":"10"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(a.call("PUT", "/api/settings", bad).status, 400u);
  }
  Reply ok = a.put("/api/settings", json::object{{"autosaveMinutes", 10}, {"backupMinutes", 60}, {"retention", 365}});
  ASSERT_EQ(ok.status, 200u) << ok.body;
  // The restart shows the accepted values were written to disk, not only held in memory.
  a.restart();
  json::object kept = a.get("/api/settings").obj();
  EXPECT_EQ(kept.at("autosaveMinutes"), 10);
  EXPECT_EQ(kept.at("backupMinutes"), 60);
  EXPECT_EQ(kept.at("retention"), 365);
}

TEST(ArchiveFiles, BackupNowKeepsTheNewestOfItsOwnFiles) {
  ArchiveClient a;
  // A retention of 2 keeps only the two newest backups the service itself wrote.
  ASSERT_EQ(a.put("/api/settings", json::object{{"retention", 2}}).status, 200u);
  const fs::path backups = local(a.get("/api/settings").obj().at("backupsDir"));
  // Files the service didn't write must survive the pruning, even one whose name starts like a
  // backup's.
  std::ofstream(backups / "appunti.json") << "mine";
  std::ofstream(backups / "Talven_Backup_vecchio.json") << "mine too";
  std::vector<std::string> written;
  for (int i = 0; i < 4; ++i) {
    // Each run's reply also gives the lastBackup that the settings then report.
    Reply r = a.post("/api/backups/run", json::object{});
    ASSERT_EQ(r.status, 200u) << r.body;
    written.push_back(std::string(r.obj().at("name").as_string()));
    EXPECT_EQ(a.get("/api/settings").obj().at("lastBackup"), r.obj().at("lastBackup"));
  }
  // After four runs the first two backups are pruned, and only the last two remain beside the
  // user's files.
  std::vector<std::string> expected{"Talven_Backup_vecchio.json", "appunti.json", written[2], written[3]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(backups), expected);
  json::value file = json::parse(read(backups / written[3]));
  // The kept file is a full snapshot in the backup format.
  EXPECT_EQ(file.at("format"), "TALVEN_DESKTOP_BACKUP");
}

// Without TALVEN_DATA_DIR the archive is "TALVEN" in the documents folder that the user
// directories name, else in the home folder's Documents; never in the bare home folder.
TEST(ArchiveFiles, TheHomeArchiveLivesInTheDocumentsFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> user_dirs;  // the line of user-dirs.dirs; no file when unset
    std::string documents;                 // relative to the home folder
  };
  const Case cases[] = {
      {"no user directories", std::nullopt, "Documents"},
      {"named under the home folder", R"(XDG_DOCUMENTS_DIR="$HOME/Documenti")", "Documenti"},
      {"named by its full path", "XDG_DOCUMENTS_DIR=\"@/Carte/Lavoro\"", "Carte/Lavoro"},
      {"the home folder itself", R"(XDG_DOCUMENTS_DIR="$HOME/")", "Documents"},
      {"the home folder, without a slash", R"(XDG_DOCUMENTS_DIR="$HOME")", "Documents"},
      {"only other folders", R"(XDG_DOWNLOAD_DIR="$HOME/Scaricati")", "Documents"},
  };
  // Each case gets a fresh home folder and its own launcher.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    if (c.user_dirs) {
      std::string line = *c.user_dirs;
      // '@' stands for the temporary home folder, giving an absolute path inside it.
      if (auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, home.path().string());
      fs::create_directories(home.path() / ".config");
      std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "# user dirs\n" << line << "\n";
    }
    Launcher::Options options;
    // HOME points to the temporary home, and unsetting TALVEN_DATA_DIR and XDG_CONFIG_HOME leaves
    // home/.config/user-dirs.dirs as the file that names the documents folder.
    options.env = {{"HOME", home.path().string()}, {"TALVEN_DATA_DIR", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}};
    Launcher t = Launcher::start(options);
    const json::value settings = json::parse(t.get("/api/settings").body);
    const fs::path expected = home.path() / c.documents / "TALVEN";
    // The folder must exist after start, and the reported path is its canonical form.
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(settings.at("dataDir").as_string(), fs::weakly_canonical(expected).string());
    // Not even the cases whose documents entry names the home folder itself may put TALVEN
    // directly in the home folder.
    EXPECT_FALSE(fs::exists(home.path() / "TALVEN"));
    EXPECT_EQ(t.quit(), 0);
  }
}

TEST(ArchiveFiles, TheBoundPortIsTriedFirstAtTheNextStart) {
  ArchiveClient a;
  const std::uint16_t first = a.port();
  a.restart();
  // The restarted launcher gets the same port it bound before.
  EXPECT_EQ(a.port(), first);
}

}  // namespace
}  // namespace talven::test
