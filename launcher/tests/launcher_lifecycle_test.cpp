// The launcher as a process: command line, console lines, browser start, fatal errors, quit
// and graceful shutdown, and bad input that must never bring it down.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/launcher_process.hpp"

namespace talven::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// Size of /data/large.bin in the test archive: 48 × 1024 × 1024 = 50,331,648 bytes. The shutdown
// tests read exactly this much, so a cut-off download shows up as a size mismatch.
constexpr std::uint64_t kLargeSize = 48ull * 1024 * 1024;
// Text from the usage message. It is expected on standard output after a help request and on
// standard error after a command-line error.
const std::string kHelp = "Mostra l’indirizzo di avvio locale";

// Options that start the fixture executable instead of the plain launcher; each test fills in
// arguments and environment itself.
Launcher::Options fixture() {
  Launcher::Options options;
  options.executable = target().fixture;
  return options;
}

// Reads a whole file into a string. A file that does not exist yet gives "", which opened relies
// on while it polls.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each argument list runs the launcher to the end with its own data directory, checking exit
// status and where the usage text went.
TEST(CommandLineProcess, ExitsWithTheStatusOfEachOutcome) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usage_on_stdout;
  };
  // Help wins over anything after it ("--help --unknown" exits 0). An unknown option, or a value
  // on a flag that takes none, exits with status 2.
  const Case cases[] = {
      {{"-h"}, 0, true},
      {{"-help"}, 0, true},
      {{"--help", "--unknown"}, 0, true},
      {{"-unknown"}, 2, false},
      {{"--no-browser=maybe"}, 2, false},
      {{"-no-browser", "-h=yes"}, 2, false},
  };
  TempDir data;
  for (const auto& c : cases) {
    // TALVEN_DATA_DIR points at the temporary directory, passed through target().path, so runs use
    // no other data directory.
    const RunResult result = run_to_end(target().launcher, c.args, {{"TALVEN_DATA_DIR", target().path(data.path())}});
    EXPECT_EQ(result.status, c.status) << c.args[0];
    if (c.usage_on_stdout) {
      EXPECT_NE(result.out.find(kHelp), std::string::npos) << c.args[0];
      EXPECT_EQ(result.err, "") << c.args[0];
    } else {  // nothing printed on standard output: the launcher never got as far as listening
      EXPECT_EQ(result.out, "") << c.args[0];
      EXPECT_NE(result.err.find(kHelp), std::string::npos) << c.args[0];
    }
  }
}

// The unreadable target fails at start-up: status 1, nothing on standard output, and one line on
// standard error.
TEST(FatalErrors, AreOneDatedLineOnStandardErrorAndStatusOne) {
  TempDir data;
  const RunResult result = run_to_end(target().unreadable, {"--no-browser"}, {{"TALVEN_DATA_DIR", target().path(data.path())}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // regex_match must cover the whole of standard error, so a second line or a missing final
  // newline fails. The line is a date and time, the archive message, then a non-empty detail.
  EXPECT_TRUE(std::regex_match(result.err, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} Archivio dell’applicazione illeggibile: [^\n]+\n)")))
      << result.err;
}

// A stand-in for the system's URL handler that records the link it was given (on Windows under
// Wine, the system's handler passes the link on to this machine's, which is this one).
struct FakeUrlHandler {
  TempDir dir;
  // Writes an executable script named xdg-open into dir that stores its first argument, plus a
  // newline, in a file named "opened".
  FakeUrlHandler() {
    const auto script = dir.path() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << (dir.path() / "opened").string() << "'\n";
    // Without execute permission, a PATH lookup would not run the script.
    chmod(script.c_str(), 0755);
  }
  // The line the handler received (waits for it), or "" when it was not started.
  std::string opened(Clock::duration wait) const {
    // Polls every 20 ms until the deadline. The file counts only once it ends in a newline, so a
    // half-written line is never returned.
    for (const auto deadline = Clock::now() + wait; Clock::now() < deadline; std::this_thread::sleep_for(20ms))
      if (std::string line = slurp(dir.path() / "opened"); line.ends_with('\n')) return line;
    return "";
  }
};

TEST(BrowserStart, OpensTheStartLinkUnlessToldNotTo) {
  struct Case {
    std::vector<std::string> args;
    bool opened;
  };
  // No arguments and an explicit "=false" must both open the link; "--no-browser" must not.
  for (const Case& c : {Case{{}, true}, Case{{"-no-browser=false"}, true}, Case{{"--no-browser"}, false}}) {
    FakeUrlHandler handler;
    Launcher::Options options = fixture();
    options.arguments = c.args;
    // PATH holds only the handler's directory, so the script is the only xdg-open the launcher can
    // find.
    options.env["PATH"] = handler.dir.path().string();
    Launcher t = Launcher::start(options);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    // The first console line is the banner, and the second ends with the notice to close the
    // window to terminate.
    EXPECT_EQ(t.console()[0], target().banner) << label;
    EXPECT_TRUE(t.console()[1].ends_with("Chiudila per terminare.")) << label;
    EXPECT_TRUE(std::regex_match(t.start_link(), std::regex(R"(http://127\.0\.0\.1:\d+/start/[0-9a-f]{64})"))) << label;
    // A run that should open the link waits up to 10 s for it. A run that should not waits 1 s and
    // expects nothing.
    EXPECT_EQ(handler.opened(c.opened ? 10s : 1s), c.opened ? t.start_link() + "\n" : "") << label;
    EXPECT_EQ(t.quit(), 0) << label;
    // After quit, standard output holds exactly the three console lines and nothing else.
    EXPECT_EQ(t.process().stdout_text(), t.console()[0] + "\n" + t.console()[1] + "\n" + t.console()[2] + "\n") << label;
  }
}

TEST(BrowserStart, WithoutAUrlHandlerPrintsTheFourthLineAndKeepsServing) {
  Launcher::Options options = fixture();
  options.arguments = {};
  options.env = target().without_url_handler;
  // This environment has no URL handler, so the launcher prints a fourth line asking for the link
  // to be opened by hand.
  Launcher t = Launcher::start(options);
  EXPECT_EQ(t.process().read_line(5s), "Apri l’indirizzo di avvio nel browser predefinito.");
  // Failing to open a browser is not fatal: the server still answers.
  EXPECT_EQ(t.get("/").status, 200u);
  EXPECT_EQ(t.quit(), 0);
}

TEST(Launch, TwoLaunchersGetTheirOwnPortLinkAndCookie) {
  Launcher first = Launcher::start(fixture()), second = Launcher::start(fixture());
  EXPECT_NE(first.port(), second.port());
  EXPECT_NE(first.start_link(), second.start_link());
  EXPECT_NE(first.cookie(), second.cookie());
  // The first 20 characters differ as well, so the cookies do not share a common prefix.
  EXPECT_NE(first.cookie().substr(0, 20), second.cookie().substr(0, 20));
  // Each session is worthless on the other launcher.
  EXPECT_EQ(http_request(second.port(), {"GET", "/", {{"Host", second.host()}, {"Cookie", first.cookie()}}}).status, 403u);
  // The first launcher quitting leaves the second one serving.
  EXPECT_EQ(first.quit(), 0);
  EXPECT_EQ(second.get("/").status, 200u);
  EXPECT_EQ(second.quit(), 0);
}

// An authenticated quit request as raw bytes with a two-byte JSON body, so it can be sent in
// pieces.
std::string quit_request(const Launcher& t) {
  return "POST /api/quit HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() +
         "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
}

TEST(Shutdown, ASecondQuitDuringTheShutdownIsStillAnswered) {
  Launcher t = Launcher::start(fixture());
  // idle connects and sends nothing; second will hold a half-sent request.
  HttpConnection idle(t.port()), second(t.port());
  const std::string request = quit_request(t);
  second.write_raw(request.substr(0, 20));  // a request in progress when the first quit arrives

  // t.request sends the first quit with the launcher's session.
  const HttpResponse first = t.request({"POST", "/api/quit", {{"Content-Type", "application/json"}}, "{}"});
  EXPECT_EQ(first.status, 200u);
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  EXPECT_EQ(first.body, R"({"ok":true})");
  EXPECT_TRUE(idle.closed_by_server(2s));  // idle connections are closed at once

  // The rest of the request arrives after shutdown began, and it must still get a full answer.
  second.write_raw(request.substr(20));
  const HttpResponse answer = second.read_response();
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body, R"({"ok":true})");
  // The process exits with status 0 within 10 s once both quits are answered.
  EXPECT_EQ(t.process().wait(10s), std::optional<int>(0));
  EXPECT_THROW(HttpConnection(t.port(), 2s), std::runtime_error);  // nothing listens any more
}

TEST(Shutdown, LetsADownloadInFlightFinish) {
  Launcher t = Launcher::start(fixture());
  HttpConnection download(t.port());
  download.write_raw("GET /data/large.bin HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() + "\r\n\r\n");
  const HttpResponse header = download.read_header();
  ASSERT_EQ(header.status, 200u);
  // The first MiB is read before quit, so the download is under way when shutdown starts.
  std::string body = download.read_body_bytes(1024 * 1024);

  // The quit goes on a separate connection while the download stays open.
  EXPECT_EQ(t.request({"POST", "/api/quit"}).status, 200u);
  // The remaining 47 MiB must still arrive in full after the quit.
  body += download.read_body_bytes(kLargeSize - body.size());
  EXPECT_EQ(body.size(), kLargeSize);
  // Every byte must be one of the characters of "TALVEN-", so a foreign byte shows corruption.
  EXPECT_EQ(body.find_first_not_of("TALVEN-"), std::string::npos);
  EXPECT_TRUE(download.closed_by_server(5s));
  EXPECT_EQ(t.process().wait(10s), std::optional<int>(0));
}

TEST(Shutdown, ClosingTheWindowsConsoleLetsADownloadInFlightFinish) {
  // Only on Windows does this path let a download finish; on Linux the test is skipped.
  if (!target().windows) GTEST_SKIP() << "on Linux, Ctrl+C and a closed terminal end the launcher at once";
  Launcher t = Launcher::start(fixture());
  HttpConnection download(t.port());
  download.write_raw("GET /data/large.bin HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() + "\r\n\r\n");
  ASSERT_EQ(download.read_header().status, 200u);
  std::string body = download.read_body_bytes(1024 * 1024);

  // Wine raises the console's Ctrl+C event for SIGINT: the handler that also serves a closed window.
  ::kill(t.process().pid(), SIGINT);
  // The SIGINT must not cut the transfer short.
  body += download.read_body_bytes(kLargeSize - body.size());
  EXPECT_EQ(body.size(), kLargeSize);
  EXPECT_TRUE(download.closed_by_server(5s));
  EXPECT_EQ(t.process().wait(10s), std::optional<int>(0));
  EXPECT_THROW(HttpConnection(t.port(), 2s), std::runtime_error);  // nothing listens any more
}

TEST(Shutdown, AbandonsADownloadThatCannotFinishWithinTheDeadline) {
  Launcher t = Launcher::start(fixture());
  HttpConnection stalled(t.port());
  stalled.write_raw("GET /data/large.bin HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() + "\r\n\r\n");
  // The client stops reading here, so the server's sends eventually block.
  ASSERT_EQ(stalled.read_header().status, 200u);  // and then reads nothing more

  // Time is taken just before the quit, so waited measures the shutdown alone.
  const auto asked = Clock::now();
  EXPECT_EQ(t.request({"POST", "/api/quit"}).status, 200u);
  EXPECT_EQ(t.process().wait(15s), std::optional<int>(0));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  // At least 2.5 s shows the launcher gave the stalled download time before exiting; the 15 s wait
  // shows it did exit anyway.
  EXPECT_GE(waited, 2500) << "the deadline should have been given to the download";
}

TEST(BadInput, NeverBringsTheLauncherDown) {
  Launcher t = Launcher::start(fixture());
  // Host and session lines reused by the malformed requests that must get past authentication.
  const std::string auth = "Host: " + t.host() + "\r\nCookie: " + t.cookie() + "\r\n";

  struct Raw {
    std::string label;
    std::string bytes;
    unsigned status;  // 0: the connection is simply closed
  };
  // "bad chunk" and "truncated body" expect no answer; the others expect a specific error status.
  const Raw cases[] = {
      {"garbage request line", "\x01\x02 nonsense\r\n\r\n", 400},
      {"missing version", "GET /\r\n\r\n", 400},
      {"bad header line", "GET / HTTP/1.1\r\nno colon here\r\n\r\n", 400},
      {"conflicting lengths", "POST /api/x HTTP/1.1\r\n" + auth + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"bad chunk", "POST /api/x HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 0},
      {"oversized headers", "GET / HTTP/1.1\r\n" + auth + "X-Big: " + std::string(200 * 1024, 'a') + "\r\n\r\n", 431},
      {"truncated body", "POST /api/x HTTP/1.1\r\n" + auth + "Content-Length: 100\r\n\r\nabc", 0},
  };
  for (const auto& c : cases) {
    HttpConnection connection(t.port());
    connection.write_raw(c.bytes);
    // The client closes after sending 3 of the 100 promised bytes, so nothing is read back.
    if (c.label == "truncated body") connection.close();
    if (c.status != 0) {
      const HttpResponse response = connection.read_response();
      EXPECT_EQ(response.status, c.status) << c.label;
      // Error answers also carry Cache-Control: no-store.
      EXPECT_EQ(response.header("Cache-Control"), "no-store") << c.label;
      EXPECT_TRUE(connection.closed_by_server(5s)) << c.label;
    } else if (c.label != "truncated body") {
      // "bad chunk" is drained until the server closes.
      connection.read_until_closed();
    }
    // After each case, an ordinary request must still succeed.
    EXPECT_EQ(t.get("/api/info").status, 200u) << "after " << c.label;
  }

  // Clients that vanish in the middle of a download, some with a reset.
  for (int i = 0; i < 6; ++i) {
    HttpConnection download(t.port());
    download.write_raw("GET /data/large.bin HTTP/1.1\r\n" + auth + "\r\n");
    ASSERT_EQ(download.read_header().status, 200u);
    download.read_body_bytes(100 * 1024);
    // Odd rounds reset the connection and even rounds close it in order, so three of each.
    if (i % 2) download.abort();
    else download.close();
  }
  // A damaged entry: the answer stops where the damage starts and the connection ends.
  HttpConnection damaged(t.port());
  const HttpResponse broken = damaged.send(t.with_session({"GET", "/broken/damaged.txt"}));
  EXPECT_EQ(broken.status, 200u);
  // complete is false because the body ended in an error before reaching the announced length.
  EXPECT_FALSE(broken.complete);
  EXPECT_LT(broken.body.size(), std::stoull(broken.header("Content-Length")));

  // After all of it, a full download still succeeds.
  EXPECT_EQ(t.get("/data/large.bin").body.size(), kLargeSize);
  EXPECT_EQ(t.quit(), 0);
}

TEST(BadInput, ASlowClientIsCutOffAfterTheHeaderTime) {
  Launcher t = Launcher::start(fixture());
  // Both client time-outs are 30 s, so only the server can end these waits.
  HttpConnection slow(t.port(), 30s), silent(t.port(), 30s);
  slow.write_raw("GET / HTTP/1.1\r\nHost: " + t.host() + "\r\n");  // the header never ends
  const auto start = Clock::now();
  EXPECT_TRUE(slow.closed_by_server(20s));
  // The silent connection was opened at the same time and must be gone by then too.
  EXPECT_TRUE(silent.closed_by_server(5s));  // a connection that never sent a byte goes too
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
  // At least 6 s shows the cut-off waited for the header time instead of closing at once.
  EXPECT_GE(waited, 6);
  EXPECT_EQ(t.get("/").status, 200u);
  EXPECT_EQ(t.quit(), 0);
}

TEST(BadInput, ABodyThatStallsIsCutOffAfterTheBodyTime) {
  Launcher t = Launcher::start(fixture());
  HttpConnection stalled(t.port(), 60s);
  // The body promises 100 bytes but only 8 arrive.
  stalled.write_raw("PUT /api/draft/stalled HTTP/1.1\r\nHost: " + t.host() + "\r\nCookie: " + t.cookie() +
                    "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"data\":");
  const auto start = Clock::now();
  EXPECT_EQ(t.get("/api/info").status, 200u);  // others are served meanwhile
  EXPECT_TRUE(stalled.closed_by_server(50s));
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
  // At least 15 s shows the body time allowed for the stall before the cut.
  EXPECT_GE(waited, 15);
  // The unfinished upload left no draft behind.
  EXPECT_EQ(t.get("/api/draft/stalled").status, 404u);
  EXPECT_EQ(t.quit(), 0);
}

}  // namespace
}  // namespace talven::test
