#pragma once
// The application archive: a ZIP read in place from memory. Nothing is extracted; each
// entry is inflated (zlib's raw inflate) while it is read.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talven {

struct ArchiveEntry {
  std::string name;           // as stored in the archive
  std::uint64_t size;         // uncompressed
  std::uint64_t packed_size;  // compressed
  std::uint64_t local_header; // offset of the entry's local header
  std::uint32_t crc;          // CRC-32 of the uncompressed bytes
  std::uint16_t method;       // 0 stored, 8 deflated; anything else cannot be opened
  bool encrypted;             // cannot be opened
};

class EntryStream;

class AppArchive {
 public:
  // Reads the central directory of the ZIP held in `data` (which must outlive the archive);
  // throws std::runtime_error with an Italian text when it is not a readable ZIP.
  explicit AppArchive(std::span<const std::byte> data);

  // The file table: "/" + entry name → entry, built in central-directory order (a later
  // entry of the same name wins).
  const ArchiveEntry* find(std::string_view path) const;
  const std::unordered_map<std::string, ArchiveEntry>& files() const { return files_; }

  // Opens the entry's decompressed stream; null when it cannot be opened (unknown method,
  // encryption, a local header that does not fit the archive).
  std::unique_ptr<EntryStream> open(const ArchiveEntry& entry) const;

 private:
  std::span<const std::byte> data_;
  std::unordered_map<std::string, ArchiveEntry> files_;
};

// One entry's bytes as they are inflated. Streams share nothing but the archive's read-only
// memory, so any number of them may be read at once from different threads.
class EntryStream {
 public:
  EntryStream(const ArchiveEntry& entry, std::span<const std::byte> packed);
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Reads up to out.size() bytes: the count read, 0 at the end, -1 on a damaged entry (data
  // that does not inflate, or whose length or CRC-32 differs from the directory's).
  std::int64_t read(std::span<char> out);

 private:
  std::int64_t finish();

  const ArchiveEntry& entry_;
  std::span<const std::byte> packed_;  // the entry's compressed bytes
  z_stream zs_{};
  bool inflating_ = false;
  bool damaged_ = false;
  std::size_t fed_ = 0;  // compressed bytes handed to zlib so far
  std::uint64_t produced_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

}  // namespace talven
