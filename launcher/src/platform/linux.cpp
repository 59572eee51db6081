// The platform layer on Linux.
#include "platform/platform.hpp"

#include <spawn.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

// posix_spawnp takes the environment explicitly, and passing this one gives the child the
// launcher's own variables.
extern char** environ;

namespace talven::platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Extension (lower case, without dot) → media type, from the system's /etc/mime.types.
std::unordered_map<std::string, std::string> read_mime_types() {
  std::unordered_map<std::string, std::string> types;
  // A missing or unreadable file yields an empty table, so every lookup then answers "".
  std::ifstream file("/etc/mime.types");
  std::string line;
  while (std::getline(file, line)) {
    // Blank lines and comment lines carry no mapping.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string type, extension;
    // Each remaining line is a media type followed by zero or more extensions, e.g. "image/png
    // png" maps "png" to "image/png"; emplace keeps the first type listed when an extension
    // repeats.
    if (!(fields >> type)) continue;
    while (fields >> extension) types.emplace(lower(extension), type);
  }
  return types;
}

}  // namespace

std::string_view display_name() { return "Linux"; }
std::string_view id() { return "linux"; }

std::string_view architecture() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  // Any other processor falls back to the kernel's machine name, asked once and kept for the
  // process's life so the returned view stays valid.
  static const std::string machine = [] {
    utsname name{};
    return uname(&name) == 0 ? std::string(name.machine) : std::string("unknown");
  }();
  return machine;
#endif
}

void random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may fill fewer bytes than asked, so the loop resumes where it stopped; a signal
    // during the call is retried rather than treated as failure.
    ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Generatore casuale del sistema non disponibile.");
    }
    filled += static_cast<std::size_t>(n);
  }
}

std::string registered_media_type(std::string_view extension) {
  // The table is read on the first call only, so later edits to /etc/mime.types go unseen until
  // the process restarts.
  static const auto types = read_mime_types();
  if (extension.empty() || extension[0] != '.') return {};
  // The lookup drops the dot and lowers the case, so ".PNG" and ".png" find the same entry.
  auto it = types.find(lower(extension.substr(1)));
  return it == types.end() ? std::string() : it->second;
}

bool spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // argv[0] is the program name itself; the const_cast only matches posix_spawnp's signature, and
  // the strings outlive the call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // A detached thread waits for the child so it does not linger as a zombie; its exit status is
  // dropped.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// True means xdg-open was started, not that a browser opened the link.
bool open_url(const std::string& url) { return spawn_detached("xdg-open", {url}); }

std::filesystem::path documents_folder() {
  // XDG_DOCUMENTS_DIR of the user directories, as desktop toolkits read it. When the file names
  // no folder, or names the home folder itself (its way of saying "none"), the home folder's
  // Documents, created when missing: never the bare home folder.
  namespace fs = std::filesystem;
  const char* home_env = std::getenv("HOME");
  // An unset or empty HOME falls back to "/".
  const fs::path home = home_env && *home_env ? home_env : "/";
  const char* config_env = std::getenv("XDG_CONFIG_HOME");
  const fs::path config = config_env && *config_env ? fs::path(config_env) : home / ".config";
  const auto folder_form = [](const fs::path& p) {
    const fs::path n = p.lexically_normal();
    // Normalising and then dropping an empty last component makes "/home/u/" and "/home/u" compare
    // equal, while "/" stays itself.
    return n.has_filename() || n == n.root_path() ? n : n.parent_path();
  };

  std::ifstream file(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  fs::path named;
  while (std::getline(file, line)) {
    // Only lines starting with the key count, and the loop reads on, so the last such line wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // For example "$HOME/Documents" becomes home / "Documents"; a value that is neither
    // $HOME-based nor absolute is skipped and leaves any earlier one in place.
    if (value.rfind("$HOME", 0) == 0) named = home / fs::path(value.substr(5)).relative_path();
    else if (!value.empty() && value[0] == '/') named = value;
  }
  if (!named.empty() && folder_form(named) != folder_form(home)) return folder_form(named);

  const fs::path documents = home / "Documents";
  std::error_code ignored;  // a folder that cannot be made shows up when the archive opens there
  fs::create_directories(documents, ignored);
  return documents;
}

}  // namespace talven::platform
