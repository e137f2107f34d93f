#include "common/input.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/config.hpp"
#include "common/line_access.hpp"
#include "common/platform.hpp"

#if RT_HAVE_SSE2
#include <emmintrin.h>
#elif RT_HAVE_SIMD128
#include <wasm_simd128.h>
#endif

namespace rt {
namespace {

using detail::LineAccess;

bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Chunk for reading a long line straight into it: small enough that the
// line's new bytes are still in the cache when they are searched.
constexpr std::size_t kDirectChunk = 256 * 1024;

}  // namespace

std::size_t find_line_special_scalar(const char* p, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '\n' || c == '\r' || c == kEndOfInput) return i;
  }
  return n;
}

#if RT_HAVE_SSE2
namespace {

// Bit i set where byte i of the 32 at p is LF, CR or Ctrl+Z.
unsigned specials_in_32(const char* p, __m128i lf, __m128i cr, __m128i sub) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i ma = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, cr)), _mm_cmpeq_epi8(a, sub));
  const __m128i mb = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)), _mm_cmpeq_epi8(b, sub));
  return static_cast<unsigned>(_mm_movemask_epi8(ma)) | (static_cast<unsigned>(_mm_movemask_epi8(mb)) << 16);
}

}  // namespace

// 64 bytes a step: first whether any byte is of code 26 (the largest of the
// three) or less, which text seldom has, by the least of the four vectors'
// bytes lane by lane, and only then compared with each of the three; then
// 32 bytes a step the same way, and the scalar form takes the last few bytes.
std::size_t find_line_special(const char* p, std::size_t n) noexcept {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i sub = _mm_set1_epi8(kEndOfInput);
  const auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i least = _mm_min_epu8(_mm_min_epu8(load(i), load(i + 16)), _mm_min_epu8(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(least, sub), least)) == 0) continue;
    const std::uint64_t mask = specials_in_32(p + i, lf, cr, sub) |
                               static_cast<std::uint64_t>(specials_in_32(p + i + 32, lf, cr, sub)) << 32;
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  for (; i + 32 <= n; i += 32) {
    const unsigned mask = specials_in_32(p + i, lf, cr, sub);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return i + find_line_special_scalar(p + i, n - i);
}
#elif RT_HAVE_SIMD128
namespace {

// Bit i set where byte i of the 32 at p is LF, CR or Ctrl+Z.
std::uint32_t specials_in_32(const char* p, v128_t lf, v128_t cr, v128_t sub) {
  const v128_t a = wasm_v128_load(p);
  const v128_t b = wasm_v128_load(p + 16);
  const v128_t ma = wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(a, lf), wasm_i8x16_eq(a, cr)), wasm_i8x16_eq(a, sub));
  const v128_t mb = wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(b, lf), wasm_i8x16_eq(b, cr)), wasm_i8x16_eq(b, sub));
  return wasm_i8x16_bitmask(ma) | wasm_i8x16_bitmask(mb) << 16;
}

}  // namespace

// The SSE2 form's steps in WebAssembly's SIMD: 64 bytes a step, first
// whether any byte is of code 26 or less by the least of the four vectors,
// then the three compared and their lanes gathered into a bitmask.
std::size_t find_line_special(const char* p, std::size_t n) noexcept {
  const v128_t lf = wasm_i8x16_splat('\n');
  const v128_t cr = wasm_i8x16_splat('\r');
  const v128_t sub = wasm_i8x16_splat(kEndOfInput);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const v128_t least = wasm_u8x16_min(wasm_u8x16_min(wasm_v128_load(p + i), wasm_v128_load(p + i + 16)),
                                        wasm_u8x16_min(wasm_v128_load(p + i + 32), wasm_v128_load(p + i + 48)));
    if (!wasm_v128_any_true(wasm_u8x16_le(least, sub))) continue;
    const std::uint64_t mask = specials_in_32(p + i, lf, cr, sub) |
                               static_cast<std::uint64_t>(specials_in_32(p + i + 32, lf, cr, sub)) << 32;
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  for (; i + 32 <= n; i += 32) {
    const std::uint32_t mask = specials_in_32(p + i, lf, cr, sub);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return i + find_line_special_scalar(p + i, n - i);
}
#else
std::size_t find_line_special(const char* p, std::size_t n) noexcept { return find_line_special_scalar(p, n); }
#endif

Input::Input(std::size_t capacity) : capacity_(capacity) {}

bool Input::fill() {
  if (pos_ < end_) return true;
  if (ended_) return false;
  pos_ = end_ = 0;
  // The buffer comes with the first read: a program that reads nothing has none.
  if (!buffer_) {
    buffer_.reset(static_cast<char*>(std::malloc(capacity_)));
    if (!buffer_) {
      out_of_memory();
      return false;
    }
  }
  const platform::ReadResult got = platform::read_input(buffer_.get(), capacity_);
  if (got.bytes == 0) {
    error_ = got.error;
    ended_ = true;
    return false;
  }
  end_ = got.bytes;
  if (regular_) file_left_ -= std::min<std::uint64_t>(file_left_, end_);
  return true;
}

bool Input::skip_blanks() {
  for (;;) {
    if (!fill()) return false;
    const char* p = buffer_.get();
    while (pos_ < end_ && is_blank(p[pos_])) {
      if (p[pos_] == kEndOfInput) {
        ended_ = true;
        pos_ = end_ = 0;
        return false;
      }
      ++pos_;
    }
    if (pos_ < end_) return true;
  }
}

std::string_view Input::word(std::size_t max) {
  max = std::min(max, kWordLimit);
  std::size_t n = 0;
  while (n < max && fill()) {
    const char* p = buffer_.get();
    while (n < max && pos_ < end_ && !is_blank(p[pos_])) word_[n++] = p[pos_++];
    if (pos_ < end_) break;
  }
  return {word_, n};
}

void Input::out_of_memory() {
  error_ = platform::out_of_memory_code();
  ended_ = true;
  pos_ = end_ = 0;
}

void Input::read_line(Line& out, std::size_t keep) {
  std::size_t kept = 0;  // bytes of this line kept so far
  const std::size_t start = out.size();
  for (;;) {
    if (pos_ == end_) {
      if (keep == kWholeLine && out.size() - start >= capacity_ && read_line_directly(out)) {
        if (pos_ < end_) break;  // the line ended inside the direct read
        continue;
      }
      if (!fill()) break;
    }
    const char* p = buffer_.get() + pos_;
    const std::size_t k = find_line_special(p, end_ - pos_);
    const std::size_t take = keep == kWholeLine ? k : std::min(k, keep - kept);
    if (!LineAccess::try_append(out, {p, take})) {
      out_of_memory();
      break;
    }
    kept += take;
    pos_ += k;
    if (pos_ == end_) continue;
    const char c = buffer_.get()[pos_];
    if (c == '\n') break;
    if (c == '\r') {
      ++pos_;
      continue;
    }
    ended_ = true;  // Ctrl+Z
    pos_ = end_ = 0;
    break;
  }
  LineAccess::release_spare(out);
}

// A long line is read straight into its memory, a chunk at a time: from a
// regular file with room made once for the rest of the file, from anything
// else growing by the platform's steps (platform::region_growth: an eighth
// where the pages move without a copy, doubling where they are copied).
// Whatever follows the line's end goes back into the buffer. Returns false
// where this does not apply.
bool Input::read_line_directly(Line& out) {
  if (ended_) return false;
  if (!probed_) {
    probed_ = true;
    if (const auto left = platform::input_file_left()) {
      regular_ = true;
      file_left_ = *left;
    }
  }
  if (regular_) {
    if (file_left_ <= capacity_) return false;
    // Where the system has no room for all of it, the line grows as it goes.
    if (file_left_ <= kWholeLine - out.size()) (void)LineAccess::reserve(out, out.size() + static_cast<std::size_t>(file_left_));
  }
  for (;;) {
    if (regular_ && file_left_ == 0) return true;  // the next fill finds the end
    const std::size_t want = regular_ ? static_cast<std::size_t>(std::min<std::uint64_t>(file_left_, kDirectChunk)) : kDirectChunk;
    if (!LineAccess::make_room(out, want)) {
      out_of_memory();
      return true;
    }
    const std::size_t start = out.size();
    const std::size_t room = std::min(LineAccess::capacity(out) - start, kDirectChunk);
    char* const base = out.data() + start;
    const platform::ReadResult got = platform::read_input(base, room);
    if (got.bytes == 0) {
      error_ = got.error;
      ended_ = true;
      return true;
    }
    const std::size_t n = got.bytes;
    if (regular_) file_left_ -= std::min<std::uint64_t>(file_left_, n);
    // Drop CRs in place and stop at the line's end.
    std::size_t read_at = 0;
    std::size_t write_at = 0;
    for (;;) {
      const std::size_t k = find_line_special(base + read_at, n - read_at);
      if (write_at != read_at) std::memmove(base + write_at, base + read_at, k);
      write_at += k;
      read_at += k;
      if (read_at == n) break;
      const char c = base[read_at];
      if (c == '\r') {
        ++read_at;
        continue;
      }
      LineAccess::set_size(out, start + write_at);
      if (c == '\n') {
        push_back(base + read_at, n - read_at);
      } else {
        ended_ = true;  // Ctrl+Z
      }
      return true;
    }
    LineAccess::set_size(out, start + write_at);
  }
}

void Input::push_back(const char* bytes, std::size_t n) {
  if (!buffer_ || n > capacity_) {
    char* const grown = static_cast<char*>(std::malloc(std::max(capacity_, n)));
    if (grown == nullptr) {
      out_of_memory();
      return;
    }
    capacity_ = std::max(capacity_, n);
    buffer_.reset(grown);
  }
  std::memcpy(buffer_.get(), bytes, n);
  pos_ = 0;
  end_ = n;
}

void Input::skip_line() {
  while (fill()) {
    const char* p = buffer_.get() + pos_;
    const std::size_t n = end_ - pos_;
    const void* lf = std::memchr(p, '\n', n);
    const std::size_t k = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n;
    if (std::memchr(p, kEndOfInput, k) != nullptr) {
      ended_ = true;
      pos_ = end_ = 0;
      return;
    }
    if (lf != nullptr) {
      pos_ += k + 1;
      return;
    }
    pos_ = end_;
  }
}

}  // namespace rt
