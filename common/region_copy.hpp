#pragma once
// Growth of a region where the system cannot move its pages (Windows, WASI,
// POSIX systems without mremap): shared by the platform files, which
// declare map_region and unmap_region.

#include <cstring>

#include "common/platform.hpp"

namespace rt::platform::detail {

// A fresh region of `size` > r.size bytes, r's bytes copied, r given back;
// {nullptr, 0} and r as it was where the system has no memory for it.
inline Region grow_by_copy(Region r, std::size_t size) {
  const Region fresh = map_region(size);
  if (fresh.data == nullptr) return fresh;
  if (r.size != 0) std::memcpy(fresh.data, r.data, r.size);
  unmap_region(r);
  return fresh;
}

// Each growth copies the bytes, so a region doubles (from a large page on).
inline std::size_t doubling_growth(std::size_t size) { return size > kLargePage ? size : kLargePage; }

}  // namespace rt::platform::detail
