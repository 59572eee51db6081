/*
 * Runs a launcher executable as a child process and drives it through its console output and over
 * HTTP. ChildProcess merges the test's environment with overrides, spawns the program (under Wine
 * for an ".exe") with standard output on a pipe and standard error in a file in its own temporary
 * folder; read_line() and wait() both pull pipe data into one growing buffer. Launcher::start()
 * spawns it with TALVEN_DATA_DIR set, parses the third console line as the start link to learn
 * host and port, and by default opens a session whose cookie request() then adds. quit() asks the
 * launcher over HTTP to exit and waits for it.
 */
#include "support/launcher_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace talven::test {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const Target& target() {
  // A static local, so TALVEN_TARGET is read only on the first call; later changes to it are not
  // seen.
  static const Target chosen = [] {
    const char* name = std::getenv("TALVEN_TARGET");
    if (name && std::string_view(name) == "windows") {
      // Wine's own copy of rundll32.exe switched off: starting the URL handler fails.
      return Target{true, TALVEN_WINDOWS_EXE, TALVEN_WINDOWS_FIXTURE_EXE, TALVEN_WINDOWS_UNREADABLE_EXE,
                    "TALVEN | Windows 3.0.0", "windows", {{"WINEDLLOVERRIDES", "rundll32.exe=d"}}};
    }
    // Any value other than "windows", or none, selects the Linux build; its without_url_handler
    // environment is a PATH naming a folder that does not exist.
    return Target{false, TALVEN_EXE, TALVEN_FIXTURE_EXE, TALVEN_UNREADABLE_EXE, "TALVEN | Linux 3.0.0", "linux",
                  {{"PATH", "/nonexistent"}}};
  }();
  return chosen;
}

std::string Target::path(const fs::path& local) const {
  if (!windows) return local.string();
  // For example /tmp/talven-test-ab12Cd becomes Z:\tmp\talven-test-ab12Cd.
  std::string named = "Z:" + local.string();  // Wine's drive Z: is this machine's root
  std::replace(named.begin(), named.end(), '/', '\\');
  return named;
}

fs::path Target::local(std::string_view named) const {
  if (!windows) return fs::path(named);
  // Only drive Z: is accepted, in either case; a shorter string is rejected too. For example
  // Z:\tmp\x becomes /tmp/x.
  if (named.size() < 2 || (named.substr(0, 2) != "Z:" && named.substr(0, 2) != "z:"))
    throw std::runtime_error("percorso fuori dall’unità Z: " + std::string(named));
  std::string local(named.substr(2));
  std::replace(local.begin(), local.end(), '\\', '/');
  return local;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "talven-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so it needs the string's own writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cartella temporanea non creata");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  fs::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                           const Environment& env) {
  // The map keeps one value per name; an entry without '=' is dropped.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    // A nullopt value removes the variable instead of setting it.
    if (value) vars[name] = *value;
    else vars.erase(name);
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : vars) env_text.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  // envp and argv point into env_text and args, which stay alive until posix_spawn has returned.
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{executable};
  // Wine becomes the program run, with the executable as its first argument.
  if (executable.ends_with(".exe")) args.insert(args.begin(), TALVEN_WINE);
  args.insert(args.end(), arguments.begin(), arguments.end());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; only the dup2 copy on standard output
  // survives the exec.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe non creata");
  const std::string err_path = (scratch_.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // posix_spawn does not search PATH, so args[0] must be a path.
  const int failed = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or reads would never see end of file after the child
  // exits.
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    throw std::runtime_error("avvio di " + executable + " non riuscito");
  }
  out_fd_ = out[0];
}

ChildProcess::~ChildProcess() {
  if (running()) kill();
  if (out_fd_ >= 0) close(out_fd_);
}

void ChildProcess::read_available(int timeout_ms) {
  if (out_fd_ < 0) return;
  pollfd p{out_fd_, POLLIN, 0};
  // On time-out or poll error nothing changes; callers loop and try again.
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  ssize_t n = read(out_fd_, chunk, sizeof chunk);
  if (n > 0) {
    out_.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    close(out_fd_);
    out_fd_ = -1;
  }
}

std::string ChildProcess::read_line(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // line_start_ is the first unreturned byte; out_ keeps all output for stdout_text(). With out_
    // "a\nb", this returns "a" and moves line_start_ to 2, and "b" waits for its line feed.
    if (auto end = out_.find('\n', line_start_); end != std::string::npos) {
      std::string line = out_.substr(line_start_, end - line_start_);
      line_start_ = end + 1;
      return line;
    }
    if (out_fd_ < 0) throw std::runtime_error("il processo ha chiuso l’uscita standard: " + stderr_text());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw std::runtime_error("nessuna riga sull’uscita standard entro il tempo previsto");
    read_available(static_cast<int>(left));
  }
}

std::optional<int> ChildProcess::wait(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // exit(3) gives 3; death by SIGKILL (9) gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid non riuscito");
    if (Clock::now() >= deadline) return std::nullopt;
    // Draining the pipe while waiting keeps a child with much output from blocking on a full pipe;
    // once the pipe is closed the short sleep keeps the loop from spinning.
    read_available(10);
    if (out_fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  while (out_fd_ >= 0) read_available(1000);
  return status_;
}

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  // Waiting reaps the child, which sets status_ so running() turns false.
  wait(std::chrono::seconds(10));
}

std::string ChildProcess::stderr_text() const {
  std::ifstream file(scratch_.path() / "stderr");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

RunResult run_to_end(const std::string& executable, const std::vector<std::string>& arguments, const Environment& env,
                     Clock::duration timeout) {
  ChildProcess child(executable, arguments, env);
  auto status = child.wait(timeout);
  if (!status) {
    child.kill();
    throw std::runtime_error(executable + " non è terminato entro il tempo previsto");
  }
  return {*status, child.stdout_text(), child.stderr_text()};
}

Launcher Launcher::start(Options options) {
  Launcher launcher;
  if (options.data_dir) {
    launcher.data_dir_ = *options.data_dir;
  } else {
    launcher.temp_ = std::make_unique<TempDir>();
    launcher.data_dir_ = launcher.temp_->path();
  }
  // emplace leaves a TALVEN_DATA_DIR already in options.env untouched, so the caller's value wins.
  options.env.emplace("TALVEN_DATA_DIR", target().path(launcher.data_dir_));
  launcher.process_ = std::make_unique<ChildProcess>(options.executable, options.arguments, options.env);
  // Each of the three lines may take up to 30 seconds; an earlier end of output throws.
  for (int i = 0; i < 3; ++i) launcher.console_.push_back(launcher.process_->read_line(std::chrono::seconds(30)));

  const std::string prefix = "Indirizzo di avvio: ";
  const std::string& line = launcher.console_[2];
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("riga dell’indirizzo di avvio inattesa: " + line);
  launcher.start_link_ = line.substr(prefix.size());
  const std::string scheme = "http://";
  const auto path = launcher.start_link_.find("/start/");
  if (launcher.start_link_.rfind(scheme, 0) != 0 || path == std::string::npos)
    throw std::runtime_error("indirizzo di avvio inatteso: " + launcher.start_link_);
  launcher.host_ = launcher.start_link_.substr(scheme.size(), path - scheme.size());
  launcher.base_ = scheme + launcher.host_;
  launcher.port_ = static_cast<std::uint16_t>(std::stoi(launcher.host_.substr(launcher.host_.find(':') + 1)));
  if (options.open_session) {
    HttpResponse answer = launcher.open_session();
    if (answer.status != 303 || launcher.cookie_.empty())
      throw std::runtime_error("l’indirizzo di avvio non ha aperto la sessione");
  }
  return launcher;
}

HttpResponse Launcher::open_session() {
  // The request target is the link without its base, for example "/start/abc".
  HttpResponse answer = request({"GET", start_link_.substr(base_.size()), {}, {}});
  const std::string set_cookie = answer.header("Set-Cookie");
  // Only "name=value" is kept, without the attributes after the first ';'.
  if (!set_cookie.empty()) cookie_ = set_cookie.substr(0, set_cookie.find(';'));
  return answer;
}

HttpRequest Launcher::with_session(HttpRequest request) const {
  bool has_host = false, has_cookie = false;
  for (const auto& [name, value] : request.headers) {
    // Names compare case-insensitively, so a caller's "host" or "COOKIE" is not sent twice.
    has_host = has_host || boost::beast::iequals(name, "Host");
    has_cookie = has_cookie || boost::beast::iequals(name, "Cookie");
  }
  // Host goes first and the cookie last; before a session there is no cookie to add.
  if (!has_host) request.headers.insert(request.headers.begin(), {"Host", host_});
  if (!has_cookie && !cookie_.empty()) request.headers.emplace_back("Cookie", cookie_);
  return request;
}

HttpResponse Launcher::request(HttpRequest request) const { return http_request(port_, with_session(std::move(request))); }

int Launcher::quit(Clock::duration timeout) {
  HttpResponse answer = request({"POST", "/api/quit", {{"Content-Type", "application/json"}}, "{}"});
  // A refused quit throws without waiting for the process.
  if (answer.status != 200) throw std::runtime_error("richiesta di chiusura rifiutata: " + std::to_string(answer.status));
  auto status = process_->wait(timeout);
  if (!status) {
    process_->kill();
    throw std::runtime_error("il launcher non è terminato dopo la richiesta di chiusura");
  }
  return *status;
}

}  // namespace talven::test
