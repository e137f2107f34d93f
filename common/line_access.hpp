#pragma once
// The access of the library's reading to a Line beyond a program's
// operations: room made ahead, bytes written straight into it, and its
// spare memory given back. Line's private forms are open to this class
// alone, and only the reader (input.cpp) and the tests include it.

#include <cstddef>
#include <string_view>

#include "common/line.hpp"

namespace rt::detail {

class LineAccess {
 public:
  static std::size_t capacity(const Line& line) noexcept { return line.capacity_; }
  // Room for n bytes in all, exactly that (rounded up to whole pages).
  static bool reserve(Line& line, std::size_t n) noexcept { return line.reserve(n); }
  // Room for n bytes more. The capacity grows by a step in proportion to it:
  // doubled on the heap, and in a region by platform::region_growth (an
  // eighth on Linux, where the pages move without being copied).
  static bool make_room(Line& line, std::size_t n) noexcept { return line.make_room(n); }
  static bool try_append(Line& line, std::string_view bytes) noexcept { return line.try_append(bytes); }
  // The line becomes its first n <= capacity() bytes, as they stand in
  // memory: bytes written past its size through data() join it unfilled.
  static void set_size(Line& line, std::size_t n) noexcept { line.size_ = n; }
  // Gives back the memory of a long line past its bytes.
  static void release_spare(Line& line) noexcept { line.release_spare(); }
};

}  // namespace rt::detail
