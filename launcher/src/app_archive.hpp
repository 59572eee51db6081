#pragma once
// The application archive: a ZIP read in place from memory. Nothing is extracted; each
// entry is inflated while it is read.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talven {

struct ArchiveEntry {
  std::string name;    // as stored in the archive
  std::uint64_t size;  // uncompressed
  zip_uint64_t index;
};

class EntryStream;

class AppArchive {
 public:
  // Opens the ZIP held in `data` (which must outlive the archive); throws std::runtime_error
  // with an Italian text when it is not a readable ZIP.
  explicit AppArchive(std::span<const std::byte> data);

  // The file table: "/" + entry name → entry, built in central-directory order (a later
  // entry of the same name wins).
  const ArchiveEntry* find(std::string_view path) const;
  const std::unordered_map<std::string, ArchiveEntry>& files() const { return files_; }

  // Opens the entry's decompressed stream; null when it cannot be opened.
  std::unique_ptr<EntryStream> open(const ArchiveEntry& entry) const;

 private:
  friend class EntryStream;
  struct ZipClose {
    void operator()(zip_t* zip) const { zip_discard(zip); }
  };
  std::unique_ptr<zip_t, ZipClose> zip_;
  std::unordered_map<std::string, ArchiveEntry> files_;
  // One zip handle serves all streams; libzip wants calls on it serialised.
  mutable std::mutex mutex_;
};

class EntryStream {
 public:
  EntryStream(const AppArchive& archive, zip_file_t* file) : archive_(archive), file_(file) {}
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Reads up to out.size() bytes: the count read, 0 at the end, -1 on a damaged entry.
  std::int64_t read(std::span<char> out);

 private:
  const AppArchive& archive_;
  zip_file_t* file_;
};

}  // namespace talven
