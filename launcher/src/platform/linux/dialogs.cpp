// Native dialogs on Linux through zenity or kdialog. TALVEN_DIALOG names another program that
// speaks zenity's arguments (used by the tests to answer or dismiss a dialog).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/dialogs.hpp"

extern char** environ;

namespace talven::platform {
namespace {

const char* const kNoTool =
    "Nessuno strumento per le finestre di dialogo è installato (zenity o kdialog): indica il percorso a mano.";

bool on_path(const std::string& program) {
  // A name containing a slash is a path and is checked as given; otherwise each PATH entry is
  // tried in order, with empty entries skipped.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    // The final entry has no colon after it, so the remainder empties and the loop ends.
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return false;
}

// Runs the program, answers its first output line, or nullopt when it ended with a non-zero status.
std::optional<std::string> run(const std::vector<std::string>& args) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except through the dup2 onto its standard
  // output, which clears the flag on that copy.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("Finestra di dialogo non disponibile.");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // A non-zero result means the program could not be started, and this is reported as no dialog
  // tool.
  if (rc != 0) {
    ::close(pipe_fds[0]);
    throw std::runtime_error(kNoTool);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file once the child closes its output; any other read error also ends reading
    // with what arrived so far.
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // The child is reaped only after its output is read to the end, so it never blocks on a full
  // pipe while being waited for.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A dismissed dialog, or a tool killed by a signal, yields nullopt.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  // Only the first line is the chosen path; the trailing newline is dropped.
  out = out.substr(0, out.find('\n'));
  if (out.empty()) return std::nullopt;
  return out;
}

struct Tool {
  std::string program;
  // Chooses between zenity's and kdialog's argument forms.
  bool zenity_style;
};

Tool find_tool() {
  // TALVEN_DIALOG overrides detection and always takes zenity's arguments; when it is set but not
  // executable this throws instead of falling back to the installed tools.
  if (const char* forced = std::getenv("TALVEN_DIALOG"); forced && *forced) {
    if (!on_path(forced)) throw std::runtime_error(kNoTool);
    return {forced, true};
  }
  // zenity is preferred when both tools are installed.
  if (on_path("zenity")) return {"zenity", true};
  if (on_path("kdialog")) return {"kdialog", false};
  throw std::runtime_error(kNoTool);
}

}  // namespace

std::optional<std::filesystem::path> choose_folder(const std::string& title, const std::filesystem::path& start) {
  Tool tool = find_tool();
  // The separator added by start / "" marks the start as a folder, e.g. "/home/u/Docs" becomes
  // "/home/u/Docs/".
  auto answer = tool.zenity_style
                    ? run({tool.program, "--file-selection", "--directory", "--title=" + title, "--filename=" + (start / "").string()})
                    : run({tool.program, "--title", title, "--getexistingdirectory", start.string()});
  if (!answer) return std::nullopt;
  return std::filesystem::path(*answer);
}

std::optional<std::filesystem::path> choose_save_file(const std::string& title, const std::filesystem::path& suggested) {
  Tool tool = find_tool();
  // Only zenity is asked to confirm overwriting an existing file; kdialog is given no such flag.
  auto answer = tool.zenity_style
                    ? run({tool.program, "--file-selection", "--save", "--confirm-overwrite", "--title=" + title,
                           "--filename=" + suggested.string()})
                    : run({tool.program, "--title", title, "--getsavefilename", suggested.string()});
  if (!answer) return std::nullopt;
  return std::filesystem::path(*answer);
}

}  // namespace talven::platform
