#pragma once
// The real launcher as a child process, for tests over real HTTP:
//
//   auto talven = talven::test::Launcher::start();           // build/talven --no-browser, fresh data folder
//   auto info = talven.request({"GET", "/api/info"});        // Host and session cookie added
//   EXPECT_EQ(talven.quit(), 0);                             // POST /api/quit, wait for the exit
//
// The destructor kills a launcher still running and removes the temporary data folder.
//
// The same tests run against either build of the launcher, chosen by the environment variable
// TALVEN_TARGET: the Linux executables (unset), or the Windows ones under Wine ("windows").

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/http_client.hpp"

namespace talven::test {

using Environment = std::map<std::string, std::optional<std::string>>;

// The executables under test and what differs between their systems.
struct Target {
  bool windows = false;
  std::string launcher, fixture, unreadable;  // the shipped build, the test archive's, the unreadable one
  std::string banner;                          // the first console line
  std::string platform;                        // `platform` of the information answer
  Environment without_url_handler;             // where the system's URL handler cannot be started

  // A path of this machine as the launcher names it (on Windows under Wine: drive Z:, backslashes).
  std::string path(const std::filesystem::path& local) const;
  // A path named by the launcher, as a path of this machine.
  std::filesystem::path local(std::string_view named) const;
};
const Target& target();

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A child process with its standard output on a pipe and standard error in a file.
class ChildProcess {
 public:
  // Environment: the test's own, then `env` (a value of nullopt removes the variable). A Windows
  // executable (".exe") runs under Wine, in place of the script that starts it.
  ChildProcess(const std::string& executable, const std::vector<std::string>& arguments, const Environment& env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output without its line feed; throws on time-out or end of output.
  std::string read_line(std::chrono::steady_clock::duration timeout);
  // Waits for the exit: the exit status (128 + signal when killed), nullopt on time-out.
  std::optional<int> wait(std::chrono::steady_clock::duration timeout);
  void kill();
  bool running() const { return !status_; }
  pid_t pid() const { return pid_; }
  // Standard output read so far (after wait(): all of it) and standard error.
  const std::string& stdout_text() const { return out_; }
  std::string stderr_text() const;

 private:
  void read_available(int timeout_ms);

  TempDir scratch_;  // holds the standard error file
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string out_;
  std::size_t line_start_ = 0;
  std::optional<int> status_;
};

// Runs `executable` to its end (killed after `timeout`): exit status and both outputs.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};
RunResult run_to_end(const std::string& executable, const std::vector<std::string>& arguments,
                     const Environment& env = {}, std::chrono::steady_clock::duration timeout = std::chrono::seconds(30));

class Launcher {
 public:
  struct Options {
    std::string executable = target().launcher;  // target().fixture: the build with the test archive
    std::vector<std::string> arguments{"--no-browser"};
    std::optional<std::filesystem::path> data_dir;  // TALVEN_DATA_DIR; a fresh temporary folder if unset
    Environment env;
    bool open_session = true;  // GET the start link and keep the cookie
  };

  // Starts the launcher, reads its three console lines and (by default) opens the session.
  static Launcher start(Options options);
  static Launcher start() { return start(Options{}); }
  Launcher(Launcher&&) = default;

  std::uint16_t port() const { return port_; }
  const std::string& host() const { return host_; }          // "127.0.0.1:<port>"
  const std::string& base() const { return base_; }          // "http://127.0.0.1:<port>"
  const std::string& start_link() const { return start_link_; }
  const std::string& cookie() const { return cookie_; }      // "name=value", "" before the session
  const std::vector<std::string>& console() const { return console_; }  // the three lines
  const std::filesystem::path& data_dir() const { return data_dir_; }
  ChildProcess& process() { return *process_; }

  // GET of the start link; keeps the cookie it sets. Returns the answer.
  HttpResponse open_session();

  // Sends `request` on a fresh connection, adding Host and the session cookie unless the
  // request already names them.
  HttpResponse request(HttpRequest request) const;
  HttpResponse get(const std::string& target) const { return request({"GET", target, {}, {}}); }
  // Adds Host and cookie to `request` as request() does.
  HttpRequest with_session(HttpRequest request) const;

  // POST /api/quit, then waits for the exit (killed after `timeout`); the exit status.
  int quit(std::chrono::steady_clock::duration timeout = std::chrono::seconds(10));

 private:
  Launcher() = default;
  std::unique_ptr<TempDir> temp_;
  std::unique_ptr<ChildProcess> process_;
  std::filesystem::path data_dir_;
  std::vector<std::string> console_;
  std::uint16_t port_ = 0;
  std::string host_, base_, start_link_, cookie_;
};

}  // namespace talven::test
