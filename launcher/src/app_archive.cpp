/*
 * Reads a ZIP held in memory without copying it. The constructor finds the
 * end-of-central-directory record, walks the central directory and fills a path-keyed table of
 * entries, throwing std::runtime_error on multi-volume or ZIP64 archives. open() checks an entry's
 * local header against the buffer and gives an EntryStream the span of its compressed bytes.
 * EntryStream::read copies stored entries or inflates deflated ones through zlib, tracking output
 * length and CRC-32, and returns -1 once the output exceeds, or at the end differs from, what the
 * directory recorded. The buffer must stay alive and unchanged for the archive and for every
 * stream it opens.
 */
#include "app_archive.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace talven {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Fixed sizes of the three ZIP records before their variable-length name, extra and comment
// fields.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The archive comment length is a 16-bit field, so the end record starts at most this many bytes
// before the last possible start.
constexpr std::size_t kMaxComment = 0xFFFF;

[[noreturn]] void unreadable(const char* reason) {
  throw std::runtime_error(std::string("Archivio dell’applicazione illeggibile: ") + reason);
}

// Little-endian fields of ZIP records; the caller has checked that they lie inside `data`.
std::uint16_t u16(std::span<const std::byte> data, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(data[at]) | std::to_integer<unsigned>(data[at + 1]) << 8);
}
std::uint32_t u32(std::span<const std::byte> data, std::size_t at) {
  return u16(data, at) | static_cast<std::uint32_t>(u16(data, at + 2)) << 16;
}

// Offset of the end-of-central-directory record: the last signature whose comment ends the data.
std::size_t find_end_record(std::span<const std::byte> data) {
  if (data.size() < kEndSize) unreadable("non è un archivio ZIP.");
  // Lowest start the search tries. For 100 bytes of data this is 100 - 22 - min(78, 65535) = 0, so
  // the whole buffer is searched; for 1,000,000 bytes it is 999,978 - 65,535 = 934,443.
  const std::size_t lowest = data.size() - kEndSize - std::min(data.size() - kEndSize, kMaxComment);
  // Scans downward from data.size() - kEndSize, so the candidate nearest the end is tried first.
  // The +1 with post-decrement lets the loop include `lowest` without unsigned wrap-around.
  for (std::size_t at = data.size() - kEndSize + 1; at-- > lowest;) {
    // Requiring the recorded comment length to end the data exactly rejects signature bytes that
    // happen to appear inside a comment.
    if (u32(data, at) == kEndSignature && at + kEndSize + u16(data, at + 20) == data.size()) return at;
  }
  unreadable("non è un archivio ZIP.");
}

}  // namespace

AppArchive::AppArchive(std::span<const std::byte> data) : data_(data) {
  const std::size_t end = find_end_record(data);
  const std::uint16_t count = u16(data, end + 10);
  const std::uint32_t directory_size = u32(data, end + 12);
  const std::uint32_t directory_offset = u32(data, end + 16);
  // Only a single-volume archive is read: both disk numbers must be zero and the per-disk entry
  // count must equal the total.
  if (u16(data, end + 4) != 0 || u16(data, end + 6) != 0 || u16(data, end + 8) != count)
    unreadable("archivi su più volumi non supportati.");
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
    unreadable("formato ZIP64 non supportato.");
  // The directory must end before the end record; the 64-bit sum cannot overflow.
  if (std::uint64_t{directory_offset} + directory_size > end) unreadable("directory centrale danneggiata.");

  std::size_t at = directory_offset;
  const std::size_t directory_end = at + directory_size;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + kDirectoryEntrySize > directory_end || u32(data, at) != kDirectorySignature)
      unreadable("directory centrale danneggiata.");
    const std::size_t name_length = u16(data, at + 28);
    // 46 fixed bytes plus the name, extra-field and comment lengths read from offsets 28, 30 and
    // 32.
    const std::size_t record_size = kDirectoryEntrySize + name_length + u16(data, at + 30) + u16(data, at + 32);
    if (at + record_size > directory_end) unreadable("directory centrale danneggiata.");
    ArchiveEntry entry{
        .name = std::string(reinterpret_cast<const char*>(data.data() + at + kDirectoryEntrySize), name_length),
        .size = u32(data, at + 24),
        .packed_size = u32(data, at + 20),
        .local_header = u32(data, at + 42),
        .crc = u32(data, at + 16),
        .method = u16(data, at + 10),
        .encrypted = (u16(data, at + 8) & 1) != 0,
    };
    if (entry.size == 0xFFFFFFFF || entry.packed_size == 0xFFFFFFFF || entry.local_header == 0xFFFFFFFF)
      unreadable("formato ZIP64 non supportato.");
    // Keyed as "/" + name. insert_or_assign lets a later duplicate replace an earlier one.
    files_.insert_or_assign("/" + entry.name, std::move(entry));
    at += record_size;
  }
}

const ArchiveEntry* AppArchive::find(std::string_view path) const {
  auto it = files_.find(std::string(path));
  return it == files_.end() ? nullptr : &it->second;
}

std::unique_ptr<EntryStream> AppArchive::open(const ArchiveEntry& entry) const {
  // Only unencrypted entries that are stored (0) or deflated (8) can be opened.
  if (entry.encrypted || (entry.method != 0 && entry.method != 8)) return nullptr;
  const std::uint64_t header = entry.local_header;
  if (header + kLocalHeaderSize > data_.size() || u32(data_, header) != kLocalSignature) return nullptr;
  // The data follows the local header's own name and extra lengths, which can differ from the
  // central directory's. The arithmetic is 64-bit, so the bound check below cannot wrap.
  const std::uint64_t start = header + kLocalHeaderSize + u16(data_, header + 26) + u16(data_, header + 28);
  if (start + entry.packed_size > data_.size()) return nullptr;
  return std::make_unique<EntryStream>(entry, data_.subspan(start, entry.packed_size));
}

EntryStream::EntryStream(const ArchiveEntry& entry, std::span<const std::byte> packed) : entry_(entry), packed_(packed) {
  if (entry.method == 8) {
    // A failed init marks the stream damaged, so every read returns -1 and the destructor skips
    // inflateEnd.
    inflating_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;  // raw DEFLATE, no zlib header
    damaged_ = !inflating_;
  }
}

EntryStream::~EntryStream() {
  if (inflating_) inflateEnd(&zs_);
}

std::int64_t EntryStream::finish() {
  // Reached when a read produces nothing. The entry counts as whole only if its length and CRC-32
  // match the directory; damaged_ then makes every later read return -1 as well.
  damaged_ = produced_ != entry_.size || crc_ != entry_.crc;
  return damaged_ ? -1 : 0;
}

std::int64_t EntryStream::read(std::span<char> out) {
  if (damaged_) return -1;
  // Clamped because zlib's avail_out is a uInt.
  out = out.first(std::min<std::size_t>(out.size(), UINT_MAX));
  std::size_t count = 0;
  if (entry_.method == 0) {
    // For a stored entry the packed bytes are the content, and produced_ doubles as the read
    // position.
    count = std::min<std::size_t>(out.size(), packed_.size() - produced_);
    std::memcpy(out.data(), packed_.data() + produced_, count);
  } else {
    // Inflate until some output appears, the entry ends, or its data turns out damaged.
    zs_.next_out = reinterpret_cast<Bytef*>(out.data());
    zs_.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    // Keeps inflating while nothing has been written to `out`; stops at the first output, at
    // stream end or on an error status.
    while (status == Z_OK && zs_.avail_out == out.size()) {
      if (zs_.avail_in == 0) {
        if (fed_ == packed_.size()) break;
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(packed_.data() + fed_));
        // Hands zlib at most UINT_MAX bytes per pass; fed_ counts the bytes handed over so far.
        zs_.avail_in = static_cast<uInt>(std::min<std::size_t>(packed_.size() - fed_, UINT_MAX));
        fed_ += zs_.avail_in;
      }
      status = inflate(&zs_, Z_NO_FLUSH);
    }
    count = out.size() - zs_.avail_out;
    if (status != Z_OK && status != Z_STREAM_END) {
      damaged_ = true;
      return -1;
    }
  }
  // An empty result with a non-empty buffer means the end, so the totals are verified. A
  // zero-length buffer just returns 0 without finishing.
  if (out.size() > 0 && count == 0) return finish();
  if (produced_ + count > entry_.size) {  // more than the directory promised: never send it
    damaged_ = true;
    return -1;
  }
  // The CRC is updated one chunk at a time, so finish() compares the checksum of the whole entry.
  crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(count));
  produced_ += count;
  return static_cast<std::int64_t>(count);
}

}  // namespace talven
