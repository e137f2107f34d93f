#pragma once
// What the platform files (platform_posix.cpp, platform_windows.cpp,
// platform_wasi.cpp) have in common beneath their system calls: the sizes of
// regions, what a shrink keeps, growth where the system cannot move pages
// (Windows, WASI, POSIX systems without mremap), and the parts of a gathered
// write. Each file defines map_region and unmap_region, which this uses.

#include <cstdint>
#include <cstring>
#include <optional>

#include "common/platform.hpp"

namespace rt::platform::detail {

// n rounded up to the pages of its region: `page` bytes, or large pages
// from one large page on. 0 where that does not fit in a size_t.
inline std::size_t region_size(std::size_t n, std::size_t page) {
  const std::size_t unit = n >= kLargePage ? kLargePage : page;
  return n > SIZE_MAX - unit + 1 ? 0 : (n + unit - 1) / unit * unit;
}

// What shrink_region keeps of r for its first n bytes (pages of `page`
// bytes): the bytes to keep, 0 where all of it goes back, or nothing where
// nothing goes back (n does not fit, or r holds no more than it needs).
inline std::optional<std::size_t> shrink_keeps(Region r, std::size_t n, std::size_t page) {
  const std::size_t keep = n == 0 ? 0 : region_size(n, page);
  if ((keep == 0 && n != 0) || keep >= r.size) return std::nullopt;
  return keep;
}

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

// The parts of a gathered write as the system's vectors, made by
// `vector(part)`: the parts that are not empty, of the first kWriteParts;
// returns how many went into `into`.
template <class Vector, class MakeVector>
std::size_t gather(const Bytes* parts, std::size_t count, Vector (&into)[kWriteParts], MakeVector vector) {
  std::size_t used = 0;
  for (std::size_t k = 0; k < count && k < kWriteParts; ++k) {
    if (parts[k].size != 0) into[used++] = vector(parts[k]);
  }
  return used;
}

}  // namespace rt::platform::detail
