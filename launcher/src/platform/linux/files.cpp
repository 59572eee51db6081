// Durable file writes on Linux.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/files.hpp"

namespace talven::platform {
namespace {

// Owns one descriptor, with -1 meaning none; the destructor closes it unless close() already did.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership first so the destructor never closes twice, and reports whether the close
  // itself succeeded.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  // write may accept fewer bytes than offered; the rest goes on the next pass, and EINTR retries.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void sync_folder(const std::filesystem::path& folder) {
  // Flushing the folder makes the rename's directory entry durable; a folder that cannot be opened
  // is skipped without error.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

void write_file_durably(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path folder = target.parent_path();
  const std::filesystem::path temp = temporary_path(folder);
  // O_EXCL fails on an existing name instead of overwriting it, and the temporary sits in the
  // target's own folder so the rename stays within one file system.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) throw std::runtime_error("Impossibile scrivere nella cartella " + folder.string() + ".");
  // The data reaches the disk before the rename, so the target never names a file whose contents
  // are not yet written.
  bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  // The close runs even after a failed write, and its own error also counts, since it can report a
  // delayed write failure.
  ok = fd.close() && ok;
  // rename replaces the target in one step, so readers see either the old file or the new one.
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("Scrittura del file " + target.filename().string() + " non riuscita.");
  }
  sync_folder(folder);
}

bool folder_writable(const std::filesystem::path& folder) {
  const std::filesystem::path probe = temporary_path(folder);
  Fd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  fd.close();
  ::unlink(probe.c_str());
  return true;
}

}  // namespace talven::platform
