#include "common/input.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/platform.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {
namespace {

bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Chunk for reading a long line straight into its string: small enough that
// the string's new bytes are still in the cache when the read fills them.
constexpr std::size_t kDirectChunk = 512 * 1024;

}  // namespace

std::size_t find_line_special_scalar(const char* p, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '\n' || c == '\r' || c == kEndOfInput) return i;
  }
  return n;
}

#if defined(__SSE2__)
// 32 bytes a step, compared with each of the three at once; the scalar form
// takes the last few bytes.
std::size_t find_line_special(const char* p, std::size_t n) noexcept {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i sub = _mm_set1_epi8(kEndOfInput);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i ma = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, cr)), _mm_cmpeq_epi8(a, sub));
    const __m128i mb = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)), _mm_cmpeq_epi8(b, sub));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ma)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(mb)) << 16);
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
  if (!buffer_) buffer_.reset(new char[capacity_]);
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

void Input::read_line(std::string& out, std::size_t keep) {
  std::size_t kept = 0;  // bytes of this line kept so far
  const std::size_t start = out.size();
  for (;;) {
    if (pos_ == end_) {
      if (keep == std::string::npos && out.size() - start >= capacity_ && fill_line_directly(out)) {
        if (pos_ < end_) return;  // the line ended inside the direct read
        continue;
      }
      if (!fill()) return;
    }
    const char* p = buffer_.get() + pos_;
    const std::size_t k = find_line_special(p, end_ - pos_);
    const std::size_t take = keep == std::string::npos ? k : std::min(k, keep - kept);
    out.append(p, take);
    kept += take;
    pos_ += k;
    if (pos_ == end_) continue;
    const char c = buffer_[pos_];
    if (c == '\n') return;
    if (c == '\r') {
      ++pos_;
      continue;
    }
    ended_ = true;  // Ctrl+Z
    pos_ = end_ = 0;
    return;
  }
}

// A long line from a regular file is read straight into its string, with
// the string sized once for the rest of the file. Whatever follows the line's
// end goes back into the buffer. Returns false where this does not apply.
bool Input::fill_line_directly(std::string& out) {
  if (ended_) return false;
  if (!probed_) {
    probed_ = true;
    if (const auto left = platform::input_file_left()) {
      regular_ = true;
      file_left_ = *left;
    }
  }
  if (!regular_ || file_left_ <= capacity_) return false;

  out.reserve(out.size() + file_left_ + 1);
  platform::prefer_large_pages(out.data() + out.size(), out.capacity() - out.size());
  for (;;) {
    const std::size_t start = out.size();
    const std::size_t want = static_cast<std::size_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(file_left_, kDirectChunk), capacity_));
    out.resize(start + want);
    const platform::ReadResult got = platform::read_input(out.data() + start, want);
    if (got.bytes == 0) {
      out.resize(start);
      error_ = got.error;
      ended_ = true;
      return true;
    }
    const std::size_t n = got.bytes;
    file_left_ -= std::min<std::uint64_t>(file_left_, n);
    // Drop CRs in place and stop at the line's end.
    char* base = out.data() + start;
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
      if (c == '\n') {
        push_back(base + read_at, n - read_at);
      } else {
        ended_ = true;  // Ctrl+Z
      }
      out.resize(start + write_at);
      return true;
    }
    out.resize(start + write_at);
    if (file_left_ == 0) return true;  // the next fill finds the end
  }
}

void Input::push_back(const char* bytes, std::size_t n) {
  if (!buffer_ || n > capacity_) {
    capacity_ = std::max(capacity_, n);
    buffer_.reset(new char[capacity_]);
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
