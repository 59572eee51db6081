// Durable file writes on Windows: write, flush to disk, then replace atomically. Paths go to the
// system as UTF-16, so accented folder names work.
#include <windows.h>

#include <stdexcept>

#include "platform/files.hpp"

namespace talven::platform {
namespace {

// Owns one handle, with INVALID_HANDLE_VALUE meaning none, which is also CreateFileW's failure
// result.
class File {
 public:
  explicit File(HANDLE handle) : handle_(handle) {}
  ~File() {
    if (valid()) CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Releases ownership before closing so the destructor skips the handle, and answers whether
  // CloseHandle succeeded.
  bool close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so large buffers go in slices of at most 1 GiB, and each pass
    // drops what was written.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

void write_file_durably(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path folder = target.parent_path();
  const std::filesystem::path temp = temporary_path(folder);
  // Share mode 0 keeps others from opening the temporary while it is written, and CREATE_NEW
  // refuses a name that already exists.
  File file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw std::runtime_error("Impossibile scrivere nella cartella " + folder.string() + ".");
  bool ok = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
  // The close runs even after a failed write or flush, and its own failure also makes the write
  // fail.
  ok = file.close() && ok;
  // MOVEFILE_WRITE_THROUGH returns only once the move is on disk, so no separate folder flush
  // follows here.
  if (!ok || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    throw std::runtime_error("Scrittura del file " + target.filename().string() + " non riuscita.");
  }
}

bool folder_writable(const std::filesystem::path& folder) {
  // FILE_FLAG_DELETE_ON_CLOSE removes the probe when its handle closes as probe goes out of scope,
  // so a successful check leaves nothing behind.
  File probe(CreateFileW(temporary_path(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return probe.valid();
}

}  // namespace talven::platform
