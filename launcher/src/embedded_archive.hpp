#pragma once
// The application archive linked into the executable (see embedded_archive.S.in).

#include <cstddef>
#include <span>

extern "C" const std::byte talven_embedded_archive_begin[];
extern "C" const std::byte talven_embedded_archive_end[];

namespace talven {

inline std::span<const std::byte> embedded_archive() {
  return {talven_embedded_archive_begin, talven_embedded_archive_end};
}

}  // namespace talven
