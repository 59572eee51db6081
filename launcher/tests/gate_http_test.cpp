// The request gate over real HTTP, against the launcher built with the test archive.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "support/launcher_process.hpp"

namespace talven::test {
namespace {

// This is the gate's body for requests whose Host, Origin or Sec-Fetch-Site does not belong to the
// session's own address.
const std::string kLocalOnly = "Sessione locale richiesta\n";
// The test expects this Content-Security-Policy on static files and on the 500 for a broken entry.
const std::string kPolicy =
    "connect-src 'self'; form-action 'none'; object-src 'none'; frame-ancestors 'self'; base-uri 'self'";
// The exact /api/info body. Only the platform depends on the target, so the comparison works on
// each build.
const std::string kInfo = R"({"arch":"amd64","edition":"community","mode":"desktop","platform":")" + target().platform +
                          R"(","session":true,"version":"3.0.0"})" "\n";

// Starts the fixture executable with the other options left at their defaults.
Launcher::Options fixture() {
  Launcher::Options options;
  options.executable = target().fixture;
  return options;
}

// The test checks these three headers on every answer, refusals included.
void expect_common_headers(const HttpResponse& response, const std::string& label) {
  EXPECT_EQ(response.header("Cache-Control"), "no-store") << label;
  EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff") << label;
  EXPECT_EQ(response.header("Referrer-Policy"), "no-referrer") << label;
}

// All tests of the suite share one launcher, started once and stopped when the suite ends. State
// such as the used start link carries over from one test to the next.
class GateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { talven_ = std::make_unique<Launcher>(Launcher::start(fixture())); }
  static void TearDownTestSuite() { talven_.reset(); }
  static std::unique_ptr<Launcher> talven_;
};
std::unique_ptr<Launcher> GateTest::talven_;

TEST_F(GateTest, AnswersEachRequestAsTheGateRequires) {
  Launcher& t = *talven_;
  // The cookie has the form "name=key". The start-link token is the last segment of the start
  // link.
  const std::string host = t.host(), cookie = t.cookie();
  const std::string name = cookie.substr(0, cookie.find('='));
  const std::string key = cookie.substr(cookie.find('=') + 1);
  const std::string token = t.start_link().substr(t.start_link().rfind('/') + 1);
  const std::string refused = "Sessione non valida: avviare TALVEN dal suo programma e aprire l’indirizzo di avvio che mostra.\n";
  const std::string not_found = "404 page not found\n";
  // The fixture's index page is recognised by its marker text and reused as the expected body.
  const std::string index = t.get("/index.html").body;
  ASSERT_NE(index.find("Pagina di prova"), std::string::npos);

  // Host must equal host:port exactly, so localhost, a missing port, another port or a second Host
  // header are refused. Origin must be the own base, though an empty Origin passes. Sec-Fetch-Site
  // passes only as "same-origin" or "none"; an empty value, another value or a second header is
  // refused. A status of 0 marks answers that come from the archive service.
  struct Case {
    std::string label;
    HttpRequest request;  // Host and the session cookie are added unless named here
    unsigned status;
    std::string type;  // "" = not checked
    std::optional<std::string> body;
  };
  const std::string text = "text/plain; charset=utf-8";
  const std::string json = "application/json; charset=utf-8";
  // Of the cookies, the first one carrying the session name decides, even across two Cookie
  // headers; a prefix of the key, an extra byte or another name fails. The suite's start link is
  // already used, so it answers 404, but a bad token without a cookie is refused first. Queries
  // are ignored, extensions are matched without case, and methods other than GET and HEAD outside
  // /api are refused.
  const Case cases[] = {
      {"localhost with the right port", {"GET", "/", {{"Host", "localhost:" + std::to_string(t.port())}}}, 403, text, kLocalOnly},
      {"loopback without the port", {"GET", "/", {{"Host", "127.0.0.1"}}}, 403, text, kLocalOnly},
      {"another port", {"GET", "/", {{"Host", "127.0.0.1:1"}}}, 403, text, kLocalOnly},
      {"two Host headers", {"GET", "/", {{"Host", host}, {"Host", host}}}, 403, text, kLocalOnly},
      {"origin null", {"GET", "/", {{"Origin", "null"}}}, 403, text, kLocalOnly},
      {"foreign origin", {"GET", "/", {{"Origin", "http://example.com"}}}, 403, text, kLocalOnly},
      {"origin of another port", {"GET", "/", {{"Origin", "http://127.0.0.1:1"}}}, 403, text, kLocalOnly},
      {"own origin", {"GET", "/", {{"Origin", t.base()}}}, 200, "text/html; charset=utf-8", index},
      {"page of another loopback port", {"GET", "/api/backup", {{"Sec-Fetch-Site", "same-site"}}}, 403, text, kLocalOnly},
      {"page of another site", {"GET", "/", {{"Sec-Fetch-Site", "cross-site"}}}, 403, text, kLocalOnly},
      {"empty fetch site", {"GET", "/", {{"Sec-Fetch-Site", ""}}}, 403, text, kLocalOnly},
      {"foreign second fetch site", {"GET", "/", {{"Sec-Fetch-Site", "same-origin"}, {"Sec-Fetch-Site", "same-site"}}}, 403, text, kLocalOnly},
      {"own page's fetch", {"GET", "/api/info", {{"Sec-Fetch-Site", "same-origin"}}}, 200, json, kInfo},
      {"the user's navigation", {"GET", "/", {{"Sec-Fetch-Site", "none"}}}, 200, "", index},
      {"empty origin", {"GET", "/", {{"Origin", ""}}}, 200, "", index},
      {"no cookie", {"GET", "/", {{"Cookie", "other=1"}}}, 403, text, refused},
      {"prefix of the key", {"GET", "/", {{"Cookie", name + "=" + key.substr(0, 63)}}}, 403, text, refused},
      {"key and one more byte", {"GET", "/", {{"Cookie", name + "=" + key + "0"}}}, 403, text, refused},
      {"key under another name", {"GET", "/", {{"Cookie", "tln_local_0000000000=" + key}}}, 403, text, refused},
      {"wrong first, right second", {"GET", "/", {{"Cookie", name + "=x; " + cookie}}}, 403, text, refused},
      {"right first, wrong second", {"GET", "/", {{"Cookie", cookie + "; " + name + "=x"}}}, 200, "", index},
      {"right among other cookies", {"GET", "/", {{"Cookie", "a=1; " + cookie + "; b=2"}}}, 200, "", index},
      {"right in a second Cookie header", {"GET", "/", {{"Cookie", "a=1"}, {"Cookie", cookie}}}, 200, "", index},
      {"used start link", {"GET", "/start/" + token}, 404, text, not_found},
      {"wrong token without cookie", {"GET", "/start/" + std::string(64, 'a'), {{"Cookie", ""}}}, 403, text, refused},
      {"wrong token with cookie", {"GET", "/start/" + std::string(64, 'a')}, 404, text, not_found},
      {"root", {"GET", "/"}, 200, "text/html; charset=utf-8", index},
      {"query ignored", {"GET", "/index.html?v=2"}, 200, "", index},
      {"escaped slash", {"GET", "/assets%2Fapp.css"}, 200, "text/css; charset=utf-8", std::nullopt},
      {"malformed escape", {"GET", "/%zz"}, 400, text, std::nullopt},
      {"directory", {"GET", "/assets/"}, 404, text, not_found},
      {"api without slash", {"GET", "/api"}, 404, text, not_found},
      {"information", {"GET", "/api/info"}, 200, json, kInfo},
      {"information, HEAD", {"HEAD", "/api/info"}, 200, json, ""},
      {"upper-case JS", {"GET", "/assets/LEGACY.JS"}, 200, "text/javascript; charset=utf-8", "globalThis.LEGACY = 1;\n"},
      {"upper-case PDF", {"GET", "/docs/scheda.PDF"}, 200, "application/pdf", std::nullopt},
      {"unknown extension", {"GET", "/docs/dati.talvenx"}, 200, "application/octet-stream", "sconosciuto\n"},
      {"no extension", {"GET", "/docs/LEGGIMI"}, 200, "application/octet-stream", std::nullopt},
      {"dot in a folder only", {"GET", "/docs.d/senza"}, 200, "application/octet-stream", std::nullopt},
      {"HEAD of a style sheet", {"HEAD", "/assets/app.css"}, 200, "text/css; charset=utf-8", ""},
      {"entry that cannot be opened", {"GET", "/broken/unsupported.bin"}, 500, text, "Risorsa non disponibile\n"},
      {"PUT outside api", {"PUT", "/index.html", {}, "x"}, 403, text, std::nullopt},
      {"POST outside api", {"POST", "/"}, 403, text, std::nullopt},
      {"DELETE outside api", {"DELETE", "/assets/app.css"}, 403, text, std::nullopt},
      {"lower-case get", {"get", "/"}, 403, text, std::nullopt},
      {"POST to the information path", {"POST", "/api/info", {{"Content-Type", "application/json"}}, "{}"}, 0, json, std::nullopt},
      {"GET of the quit path", {"GET", "/api/quit"}, 0, json, std::nullopt},
      {"unknown api path", {"PATCH", "/api/nothing-here"}, 0, json, std::nullopt},
  };
  for (const auto& c : cases) {
    // The request is copied so a Cookie given as empty can become an unrelated cookie. Naming a
    // Cookie stops the session cookie being added, so the request goes out without a session.
    HttpRequest request = c.request;
    for (auto& [header, value] : request.headers)
      if (header == "Cookie" && value.empty()) value = "none=1";
    const HttpResponse response = t.request(request);
    if (c.status != 0) {
      EXPECT_EQ(response.status, c.status) << c.label;
    } else {  // the archive service's answer: a JSON error, never the gate's own answers
      EXPECT_GE(response.status, 400u) << c.label;
      // rfind with position 0 checks that the body starts with the JSON error prefix.
      EXPECT_EQ(response.body.rfind("{\"error\":", 0), 0u) << c.label << ": " << response.body;
    }
    expect_common_headers(response, c.label);
    if (!c.type.empty()) {
      EXPECT_EQ(response.header("Content-Type"), c.type) << c.label;
    }
    if (c.body) {
      EXPECT_EQ(response.body, *c.body) << c.label;
    }
    // Only static-file answers (200 outside /api) and the 500 carry the policy. API answers and
    // refusals carry none.
    const bool file = c.status == 200 && c.request.target.rfind("/api/", 0) != 0;
    EXPECT_EQ(response.header("Content-Security-Policy"), file || c.status == 500 ? kPolicy : "") << c.label;
  }
}

TEST_F(GateTest, HeadAnswersCarryTheLengthOfTheWholeBody) {
  // For each target, including a 48 MiB file, HEAD answers an empty body with the length and type
  // a GET would send.
  for (const std::string target : {"/assets/app.css", "/data/large.bin", "/api/info", "/"}) {
    const HttpResponse get = talven_->get(target);
    const HttpResponse head = talven_->request({"HEAD", target});
    EXPECT_EQ(head.status, 200u) << target;
    EXPECT_EQ(head.body, "") << target;
    EXPECT_EQ(head.header("Content-Length"), std::to_string(get.body.size())) << target;
    EXPECT_EQ(head.header("Content-Type"), get.header("Content-Type")) << target;
  }
  // The fixed sizes pin down the fixture, so the equal lengths above cannot both be zero.
  EXPECT_EQ(talven_->request({"HEAD", "/assets/app.css"}).header("Content-Length"), "1360");
  EXPECT_EQ(talven_->get("/data/large.bin").body.size(), 48u * 1024 * 1024);
}

TEST_F(GateTest, KeepsAConnectionAliveAcrossRequests) {
  HttpConnection connection(talven_->port());
  // Five requests go over one connection, including a 404. Each must arrive complete, so neither
  // the miss nor an API answer ends the connection.
  for (const std::string target : {"/", "/api/info", "/assets/app.css", "/missing", "/api/info"}) {
    const HttpResponse response = connection.send(talven_->with_session({"GET", target}));
    EXPECT_TRUE(response.complete) << target;
    EXPECT_EQ(response.status, target == "/missing" ? 404u : 200u) << target;
  }
}

TEST_F(GateTest, RefusesAnApiBodyAboveTheServiceLimitWithoutReadingIt) {
  HttpConnection connection(talven_->port());
  // Announces about a terabyte of body and sends one byte. The service must refuse from the length
  // alone with a JSON 413 and close, instead of waiting for the rest.
  connection.write_raw("POST /api/projects HTTP/1.1\r\nHost: " + talven_->host() + "\r\nCookie: " + talven_->cookie() +
                       "\r\nContent-Type: application/json\r\nContent-Length: 1000000000000\r\n\r\n{");
  const HttpResponse response = connection.read_response();
  EXPECT_EQ(response.status, 413u);
  EXPECT_EQ(response.body.rfind("{\"error\":", 0), 0u);
  EXPECT_TRUE(connection.closed_by_server(std::chrono::seconds(5)));
}

TEST_F(GateTest, AnswersARefusalBeforeTheBodyAndClosesTheConnection) {
  const std::string cookie = "Cookie: " + talven_->cookie() + "\r\n";
  const std::string host = "Host: " + talven_->host() + "\r\n";
  struct Case {
    std::string label, head;
  };
  // Each head fails one gate check. The 100-continue case must be refused outright, since
  // answering 100 would invite the body.
  const Case cases[] = {
      {"no cookie", "POST /api/draft/x HTTP/1.1\r\n" + host},
      {"other host", "POST /api/draft/x HTTP/1.1\r\nHost: localhost:" + std::to_string(talven_->port()) + "\r\n" + cookie},
      {"foreign origin", "POST /api/draft/x HTTP/1.1\r\n" + host + cookie + "Origin: http://example.com\r\n"},
      {"page of another site", "POST /api/draft/x HTTP/1.1\r\n" + host + cookie + "Sec-Fetch-Site: cross-site\r\n"},
      {"no cookie, outside the api", "PUT /index.html HTTP/1.1\r\n" + host},
      {"no cookie, waiting for 100-continue", "POST /api/draft/x HTTP/1.1\r\n" + host + "Expect: 100-continue\r\n"},
  };
  for (const Case& c : cases) {
    HttpConnection connection(talven_->port(), std::chrono::seconds(5));
    // The body announced is never sent: a gate that waited for it would never answer.
    connection.write_raw(c.head + "Content-Type: application/json\r\nContent-Length: 900000\r\n\r\n{");
    const HttpResponse response = connection.read_response();
    EXPECT_EQ(response.status, 403u) << c.label;
    // The connection must close, both as announced and in fact, because the unread body would
    // otherwise be taken as the next request.
    EXPECT_EQ(response.header("Connection"), "close") << c.label;
    EXPECT_TRUE(connection.closed_by_server(std::chrono::seconds(2))) << c.label;
  }
  // None of the refused requests created record "x".
  EXPECT_EQ(talven_->get("/api/draft/x").status, 404u);
}

TEST(GateConnections, ThoseWithoutTheCookieCannotCrowdOutTheSession) {
  // This test gets its own launcher because it floods the launcher with connections.
  Launcher t = Launcher::start(fixture());
  HttpConnection session(t.port());
  // The session's connection is opened and used before the flood.
  ASSERT_EQ(session.send(t.with_session({"GET", "/api/info"})).status, 200u);

  // Other local programs open connections and send nothing: the oldest ones are let go at once
  // (not after the header time), the newest are kept, the session's connections stay.
  constexpr int kOpened = 300, kSurelyClosed = 200;
  std::vector<std::unique_ptr<HttpConnection>> silent;
  for (int i = 0; i < kOpened; ++i) silent.push_back(std::make_unique<HttpConnection>(t.port()));
  for (int i = 0; i < kSurelyClosed; ++i) {
    ASSERT_TRUE(silent[i]->closed_by_server(std::chrono::seconds(2))) << "connection " << i;
  }
  EXPECT_FALSE(silent.back()->closed_by_server(std::chrono::milliseconds(300)));
  // Both the session's old connection and a new session request are still served after the flood.
  EXPECT_EQ(session.send(t.with_session({"GET", "/api/info"})).status, 200u);
  EXPECT_EQ(t.get("/").status, 200u);
  // The launcher quits with exit status 0.
  EXPECT_EQ(t.quit(), 0);
}

TEST(StartLink, IsTakenOnceByTheFirstAcceptableGet) {
  Launcher::Options options = fixture();
  // Without open_session the start link is still unused when the test begins.
  options.open_session = false;
  Launcher t = Launcher::start(options);
  const std::string link = t.start_link().substr(t.base().size());

  // Refused before the start link is even looked at: these do not use it up.
  for (HttpRequest request : std::vector<HttpRequest>{
           {"GET", link, {{"Origin", "http://example.com"}}},
           {"GET", link, {{"Sec-Fetch-Site", "cross-site"}}},
           {"GET", link, {{"Host", "localhost:" + std::to_string(t.port())}}},
           {"HEAD", link},
           {"POST", link},
       }) {
    // Each of these is refused with 403 and sets no cookie, and the link stays usable, as the GET
    // below shows. HEAD and POST do not take the link.
    const HttpResponse response = t.request(request);
    EXPECT_EQ(response.status, 403u) << request.method << " " << request.headers.size();
    EXPECT_FALSE(response.has_header("Set-Cookie"));
  }

  // The first acceptable GET answers a 303 to "/" that sets the session cookie.
  const HttpResponse first = t.open_session();
  EXPECT_EQ(first.status, 303u);
  EXPECT_EQ(first.header("Location"), "/");
  expect_common_headers(first, "start link");
  const std::string set_cookie = first.header("Set-Cookie");
  // The cookie is limited to Path=/, HttpOnly and SameSite=Strict and carries no expiry attribute.
  EXPECT_EQ(set_cookie, t.cookie() + "; Path=/; HttpOnly; SameSite=Strict");
  const std::string key = t.cookie().substr(t.cookie().find('=') + 1);
  // The cookie name is "tln_local_" followed by the first ten characters of the key.
  EXPECT_EQ(t.cookie().substr(0, t.cookie().find('=')), "tln_local_" + key.substr(0, 10));

  // Without the session cookie, the used link gets 403 and no new cookie. With it, pages are still
  // served.
  const HttpResponse again = t.request({"GET", link, {{"Cookie", "none=1"}}});
  EXPECT_EQ(again.status, 403u);
  EXPECT_FALSE(again.has_header("Set-Cookie"));
  EXPECT_EQ(t.get("/").status, 200u);
}

TEST(StartLink, SimultaneousGetsYieldExactlyOneCookie) {
  Launcher::Options options = fixture();
  options.open_session = false;
  Launcher t = Launcher::start(options);
  constexpr int kClients = 12;
  std::vector<std::unique_ptr<HttpConnection>> connections;
  for (int i = 0; i < kClients; ++i) connections.push_back(std::make_unique<HttpConnection>(t.port()));
  // A bare GET with only Host and no cookie, so the requests that lose the race get 403 rather
  // than 404.
  const std::string request = "GET " + t.start_link().substr(t.base().size()) + " HTTP/1.1\r\nHost: " + t.host() + "\r\n\r\n";

  // The barrier releases all twelve threads together, so their writes overlap as much as possible.
  std::barrier start(kClients);
  std::vector<HttpResponse> answers(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      start.arrive_and_wait();
      connections[i]->write_raw(request);
      answers[i] = connections[i]->read_response();
    });
  for (auto& client : clients) client.join();

  int cookies = 0, refused = 0;
  for (const auto& answer : answers) {
    // Each comparison adds 0 or 1. Exactly one 303 with a cookie and eleven 403s without one must
    // result.
    cookies += answer.status == 303 && answer.has_header("Set-Cookie");
    refused += answer.status == 403 && !answer.has_header("Set-Cookie");
  }
  EXPECT_EQ(cookies, 1);
  EXPECT_EQ(refused, kClients - 1);
}

}  // namespace
}  // namespace talven::test
