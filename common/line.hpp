#pragma once
// The programs' Line: bytes of any length with value semantics, so a copy
// never changes with the line it was taken from.
//
//   Line line = read_line();
//   Line copy = line;          // bytes of its own
//   line.resize(line.size() + 1);
//
// A short line lives on the heap. From one large page on, a line lives in a
// region of memory of its own from the platform layer: aligned to large
// pages, never filled before a read writes it, grown in place where the
// system can and given back past its bytes once it is read.
//
// Where the system has no memory for a line, the operations of the program
// (a copy, resize, append) end the run with the run-time error report, at
// the address of their call (CallSite, call_site.hpp); the library's own
// reading uses the forms that say false instead, and reports through its
// statement. Those forms are the reader's alone (detail::LineAccess,
// common/line_access.hpp): a program sees only the operations above. An
// assignment takes its right side by value: a copy is made at the call, and
// reports there.

#include <cstddef>
#include <string_view>

#include "common/call_site.hpp"

namespace rt {

namespace detail {
class LineAccess;
}

// A keep of read_line that keeps the whole line.
inline constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

class Line {
 public:
  Line() noexcept = default;
  RT_NOINLINE explicit Line(std::string_view text, Caller caller = Caller::here());
  RT_NOINLINE Line(const Line& other, Caller caller = Caller::here());
  Line(Line&& other) noexcept;
  Line& operator=(Line other) noexcept;
  ~Line();

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string_view view() const noexcept { return {data_, size_}; }
  operator std::string_view() const noexcept { return view(); }

  // n bytes: the first ones kept, any new ones zero.
  RT_NOINLINE void resize(std::size_t n, Caller caller = Caller::here());
  RT_NOINLINE void append(std::string_view bytes, Caller caller = Caller::here());

  friend bool operator==(const Line& a, const Line& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Line& a, std::string_view b) noexcept { return a.view() == b; }

 private:
  friend class detail::LineAccess;

  // The reader's forms (see LineAccess). Each says false when the system has
  // no memory, and the line is then as it was.
  bool reserve(std::size_t n) noexcept;
  bool make_room(std::size_t n) noexcept;
  bool try_append(std::string_view bytes) noexcept;
  void release_spare() noexcept;

  void release() noexcept;
  bool assign(std::string_view text) noexcept;

  // An empty line points here, so data() is never null.
  static inline char none_[1] = {};

  char* data_ = none_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // a region of the platform layer, else the heap
};

}  // namespace rt
