#include "app_archive.hpp"

#include <stdexcept>

namespace talven {

AppArchive::AppArchive(std::span<const std::byte> data) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (source) zip_source_free(source);
    throw std::runtime_error("Archivio dell’applicazione illeggibile: " + reason);
  }
  zip_error_fini(&error);
  zip_.reset(zip);

  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    if (!name || zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
      throw std::runtime_error("Archivio dell’applicazione illeggibile: voce danneggiata.");
    std::string path(1, '/');
    path += name;
    files_.insert_or_assign(std::move(path), ArchiveEntry{name, stat.size, index});
  }
}

const ArchiveEntry* AppArchive::find(std::string_view path) const {
  auto it = files_.find(std::string(path));
  return it == files_.end() ? nullptr : &it->second;
}

std::unique_ptr<EntryStream> AppArchive::open(const ArchiveEntry& entry) const {
  std::lock_guard lock(mutex_);
  zip_file_t* file = zip_fopen_index(zip_.get(), entry.index, 0);
  if (!file) return nullptr;
  return std::make_unique<EntryStream>(*this, file);
}

EntryStream::~EntryStream() {
  std::lock_guard lock(archive_.mutex_);
  zip_fclose(file_);
}

std::int64_t EntryStream::read(std::span<char> out) {
  std::lock_guard lock(archive_.mutex_);
  return zip_fread(file_, out.data(), out.size());
}

}  // namespace talven
