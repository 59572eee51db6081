// Dossiers over HTTP: saving with the revision check, listing, revisions, trash and restore.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "archive/archive_client.hpp"
#include "archive/json.hpp"

namespace talven::test {
namespace {

// Wraps the dossier under "project" as the service expects; "newProject" asks for a new dossier
// with its own id instead of a new revision of the dossier whose id is sent, as the "newProject
// with an id" case below shows.
Reply save(ArchiveClient& a, const json::object& project, bool new_project = false) {
  return a.post("/api/projects", json::object{{"project", project}, {"newProject", new_project}});
}

// Saves `project` as a new dossier and then `extra` more times; answers the latest stored dossier.
json::object saved_dossier(ArchiveClient& a, const std::string& name, int extra = 0) {
  // The first save creates revision 1. Each pass reads the stored dossier back, so the next save
  // carries its current desktopRevision as the base; saving an older copy would be refused with
  // 409. With extra = 2, the dossier ends at revisions 1, 2 and 3.
  Reply r = save(a, dossier(name, "1"), true);
  EXPECT_EQ(r.status, 200u) << r.body;
  for (int i = 0; i < extra; ++i) {
    json::object next = a.get("/api/projects/" + std::string(r.obj().at("id").as_string())).obj();
    // A new note gives each revision distinct content ("giro 2", "giro 3", and so on), so the
    // revisions can be told apart.
    next["desktopRevisionNote"] = "giro " + std::to_string(i + 2);
    r = save(a, next);
    EXPECT_EQ(r.status, 200u) << r.body;
  }
  // Answers the dossier as stored, not the save reply, because callers compare it with later reads
  // of the same dossier.
  return a.get("/api/projects/" + std::string(r.obj().at("id").as_string())).obj();
}

// The id comes as a JSON string; copying it into a std::string lets it be joined into request
// paths.
std::string id_of(const json::object& o) { return std::string(o.at("id").as_string()); }

TEST(ArchiveProjects, SaveChecksTheBaseRevision) {
  ArchiveClient a;
  // Revision 2 is the latest, so a base of 2 is current and a base of 1 is stale.
  json::object open = saved_dossier(a, "Aperto", 1);  // revisions 1 and 2
  json::object trashed = saved_dossier(a, "Cestinato");
  // Deleting also checks the base. "Cestinato" has only revision 1, and it stays in the trash for
  // the "trashed" case.
  ASSERT_EQ(a.del("/api/projects/" + id_of(trashed) + "?baseRevision=1").status, 200u);

  struct Case {
    const char* what;
    std::string id;
    std::int64_t base;
    bool new_project;
    unsigned status;
  };
  // The cases run in order. "latest" moves the open dossier to revision 3. "trashed" is refused
  // with 409 although its base matches, because a dossier in the trash takes no saves. "newProject
  // with an id" still sends base 2 and the open id, and both are set aside.
  const Case cases[] = {
      {"latest", id_of(open), 2, false, 200},
      {"stale", id_of(open), 1, false, 409},
      {"unknown", "0b7c6a1e-0000-4000-8000-000000000000", 1, false, 404},
      {"trashed", id_of(trashed), 1, false, 409},
      {"newProject with an id", id_of(open), 2, true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the revision-2 dossier and changes only the id, base and name, so the
    // name in the history tells which case was stored.
    json::object project = open;
    project["id"] = c.id;
    project["desktopRevision"] = c.base;
    project["name"] = std::string("Caso ") + c.what;
    Reply r = save(a, project, c.new_project);
    ASSERT_EQ(r.status, c.status) << r.body;
    // A refusal must carry an error message. That nothing was stored is checked through the
    // history below.
    if (c.status != 200) {
      EXPECT_FALSE(r.error().empty());
      continue;
    }
    // With newProject the service gives a fresh id and starts again at revision 1. An accepted
    // update is base 2 plus one, so revision 3.
    if (c.new_project) {
      EXPECT_NE(id_of(r.obj()), id_of(open));
      EXPECT_EQ(r.obj().at("desktopRevision").as_int64(), 1);
    } else {
      EXPECT_EQ(r.obj().at("desktopRevision").as_int64(), 3);
    }
    // These are the fields the test requires in the reply to every accepted save.
    for (const char* key : {"id", "name", "desktopRevision", "desktopStage", "createdAt", "updatedAt"})
      EXPECT_TRUE(r.obj().contains(key)) << key;
  }

  // The refused saves left the history as it was: 1, 2, 3 and never rewritten.
  Reply revisions = a.get("/api/projects/" + id_of(open) + "/revisions");
  ASSERT_EQ(revisions.status, 200u);
  const json::array& list = revisions.obj().at("revisions").as_array();
  // There are three revisions: two from saved_dossier and one from "latest". The new-project case
  // made a separate dossier and added nothing here.
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].at("revision").as_int64(), static_cast<std::int64_t>(i + 1));
  // list[2] is revision 3, and it is named after the only update that was accepted.
  EXPECT_EQ(list[2].at("name"), "Caso latest");
  // Revision 2 reads back equal to the dossier held since setup, so the saves that came later did
  // not rewrite it.
  json::value second = a.get("/api/projects/" + id_of(open) + "/revisions/2").json;
  EXPECT_EQ(second, json::value(open));
  // Asking for a revision past the latest answers 404.
  EXPECT_EQ(a.get("/api/projects/" + id_of(open) + "/revisions/4").status, 404u);
}

TEST(ArchiveProjects, ListingCarriesTheSummaryOfTheLatestRevision) {
  ArchiveClient a;
  // With no dossiers, the listing still holds an empty "projects" array.
  EXPECT_EQ(a.get("/api/projects").json, json::parse(R"({"projects":[]})"));
  json::object project = dossier("Fonderia", "77");
  // The stage, demonstration flag, migration source and revision note set here reappear in the
  // listing summary as stage, demonstration, source and revisionNote.
  project["desktopStage"] = "Da riesaminare";
  project["demonstration"] = true;
  project["desktopMigration"] = json::object{{"source", "2.0.0"}};
  project["desktopRevisionNote"] = "prima nota";
  Reply r = save(a, project, true);
  ASSERT_EQ(r.status, 200u) << r.body;

  json::array list = a.get("/api/projects").obj().at("projects").as_array();
  ASSERT_EQ(list.size(), 1u);
  const json::object& entry = list[0].as_object();
  // The entry repeats the id and updatedAt of the save reply and names the latest revision number.
  EXPECT_EQ(entry.at("id"), r.obj().at("id"));
  EXPECT_EQ(entry.at("name"), "Fonderia");
  EXPECT_EQ(entry.at("revision"), 1);
  EXPECT_EQ(entry.at("updatedAt"), r.obj().at("updatedAt"));
  // An active dossier's entry has no "deleted" key; only trash listings set it, as the trash test
  // shows.
  EXPECT_FALSE(entry.contains("deleted"));
  // The expected summary pairs the name "Fonderia" and the code "77" with company, site and
  // documentCode, and adds health and safety figures of 1 and 0.
  EXPECT_EQ(entry.at("summary"), json::parse(R"({"company":"Officine Fonderia","site":"Reparto 1","documentCode":"DVR-77",
    "stage":"Da riesaminare","demonstration":true,"source":"2.0.0","health":1,"safety":0,"revisionNote":"prima nota"})"));
}

TEST(ArchiveProjects, TrashMovesTheDossierWithItsRevisionsAndRestoreBringsThemBack) {
  ArchiveClient a;
  json::object kept = saved_dossier(a, "Resta");
  json::object moved = saved_dossier(a, "Sposta", 2);
  const std::string path = "/api/projects/" + id_of(moved);

  // "Sposta" has revisions 1 to 3, so a base of 2 is stale.
  EXPECT_EQ(a.del(path + "?baseRevision=2").status, 409u);  // stale base: nothing moves
  ASSERT_EQ(a.del(path + "?baseRevision=3").status, 200u);
  // The same correct base is refused the second time, because the dossier is already in the trash.
  EXPECT_EQ(a.del(path + "?baseRevision=3").status, 409u);  // already in the trash

  json::array active = a.get("/api/projects").obj().at("projects").as_array();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].at("id"), kept.at("id"));
  // With "trash=1" the listing shows only trashed dossiers. Each is flagged "deleted" and carries
  // its latest revision number.
  Reply trash = a.get("/api/projects?trash=1");
  const json::array& removed = trash.obj().at("projects").as_array();
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].at("id"), moved.at("id"));
  EXPECT_EQ(removed[0].at("deleted"), true);
  EXPECT_EQ(removed[0].at("revision"), 3);
  // The trashed dossier can still be read, so the trash dialog can offer it.
  EXPECT_EQ(a.get(path).json, json::value(moved));

  // Restore mirrors delete, with the base sent in the JSON body: a stale base gets 409, and a
  // second restore gets 409 because the dossier has left the trash.
  EXPECT_EQ(a.post(path + "/restore", json::object{{"baseRevision", 2}}).status, 409u);
  ASSERT_EQ(a.post(path + "/restore", json::object{{"baseRevision", 3}}).status, 200u);
  EXPECT_EQ(a.post(path + "/restore", json::object{{"baseRevision", 3}}).status, 409u);  // not in the trash any more
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 2u);
  // All three revisions came back with the dossier, and its latest content reads unchanged.
  EXPECT_EQ(a.get(path + "/revisions").obj().at("revisions").as_array().size(), 3u);
  EXPECT_EQ(a.get(path).json, json::value(moved));
}

TEST(ArchiveProjects, RefusesMalformedRequests) {
  ArchiveClient a;
  json::object foreign = dossier("x");
  foreign["app"] = "Altro";
  struct Case {
    const char* what;
    std::string method, target, body;
    unsigned status;
  };
  // "not a project file" changes only the "app" field. "save without revision" sends no newProject
  // flag, so the service checks the save as an update. The escaped slashes in the id and the "1e3"
  // revision are refused before any lookup. Three hundred nested arrays exceed the service's depth
  // limit.
  const Case cases[] = {
      {"not JSON", "POST", "/api/projects", "{", 400},
      {"no project", "POST", "/api/projects", "{}", 400},
      {"not a project file", "POST", "/api/projects", json::serialize(json::object{{"project", foreign}, {"newProject", true}}), 400},
      {"save without revision", "POST", "/api/projects", json::serialize(json::object{{"project", dossier("x")}}), 400},
      {"id that is a path", "GET", "/api/projects/..%2F..%2Fetc", "", 400},
      {"revision that is not a number", "GET", "/api/projects/abc/revisions/1e3", "", 400},
      {"unknown request", "GET", "/api/nothing", "", 404},
      {"too deep", "POST", "/api/projects", std::string(300, '[') + std::string(300, ']'), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // call() sends the body as raw text, so invalid JSON reaches the service unparsed.
    Reply r = a.call(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_FALSE(r.error().empty()) << r.body;
  }
  // None of the refused requests stored a dossier.
  EXPECT_EQ(a.get("/api/projects").obj().at("projects").as_array().size(), 0u);
}


// Stored results are evidence: every number comes back as the very double the page sent, also
// those that a fast decimal conversion misses by one unit in the last place.
TEST(ArchiveProjects, NumbersComeBackExactly) {
  ArchiveClient a;
  // The list includes negative zero, a value close to the largest finite double, and a value at a
  // very small exponent, next to ordinary fractions.
  const char* numbers[] = {"38.18376618407357", "11.313708498984761", "1.0156598948402313", "0.46918459439867771",
                           "0.20204321879653242", "1.3927926388013963e-143", "72.5", "0.1", "-0", "1e308"};
  std::string list;
  // The numbers are joined with commas, with none before the first, into the body of a JSON array.
  for (const char* n : numbers) list += std::string(list.empty() ? "" : ",") + n;
  // The body is written by hand rather than through json::object, so the digits reach the service
  // exactly as typed and not as the client's writer would reformat them.
  const std::string body = R"({"newProject":true,"project":{"app":"Talven","schema":2,"name":"Numeri","values":[)" + list +
                           R"(],"health":{"exposures":[]},"safety":{"app":"KSV5Project","scenarios":[]}}})";
  Reply saved = a.call("POST", "/api/projects", body);
  ASSERT_EQ(saved.status, 200u) << saved.body;
  Reply read = a.get("/api/projects/" + id_of(saved.obj()));
  ASSERT_EQ(read.status, 200u);
  // Read the answer with the exact reader too, so that only the service's handling is under test.
  const json::array values = archive::parse_object(read.body).at("values").as_array();
  ASSERT_EQ(values.size(), std::size(numbers));
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    // strtod gives the correctly rounded double for each text, and that is the reference value.
    const double expected = std::strtod(numbers[i], nullptr);
    // A number written without a fraction may parse as an integer, so both forms are accepted.
    // EXPECT_EQ on doubles treats -0 and 0 as equal.
    const double got = values[i].is_double() ? values[i].as_double() : static_cast<double>(values[i].as_int64());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace talven::test
