#pragma once
// Growth of a region where the system cannot move its pages (Windows, WASI,
// POSIX systems without mremap): shared by the platform files, which
// declare map_region and unmap_region.

#include <cstring>

#include "common/platform.hpp"

namespace rt::platform::detail {

// r grown to `size` bytes (its wanted size rounded up to its pages; 0 where
// that does not fit): r itself where it holds that much already, else a
// fresh region with r's bytes copied and r given back; {nullptr, 0} and r
// as it was where the system has no memory for it.
inline Region grow_by_copy(Region r, std::size_t size) {
  if (size == 0) return {nullptr, 0};
  if (size <= r.size) return r;
  const Region fresh = map_region(size);
  if (fresh.data == nullptr) return fresh;
  if (r.size != 0) std::memcpy(fresh.data, r.data, r.size);
  unmap_region(r);
  return fresh;
}

// Each growth copies the bytes, so a region doubles (from a large page on).
inline std::size_t doubling_growth(std::size_t size) { return size > kLargePage ? size : kLargePage; }

}  // namespace rt::platform::detail
