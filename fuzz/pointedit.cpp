// The edit of pointedit over arbitrary lines: the structure of the result.
//
// With h the bytes before the line's first point less their commas (the
// whole line's count when it has no point, which then counts as standing
// in front of it):
// - the result's first point stands at position h, with no comma before it
//   and no "3" after it;
// - its length is the line's length less the commas before the point, plus
//   one for a line without a point;
// - before the point it holds the head's bytes other than commas in their
//   order, after it the tail's bytes with each "3" a "+" and every other
//   byte unchanged.
//
// Where the SSE2 comma removal is built, it also runs on the whole input as
// a head, at 16 offsets in a row (every start modulo 16), in a buffer
// that ends where the input does (so the sanitizer sees any access past
// it), and must keep the same bytes as the scalar form; so must the SSSE3
// one where it is built and the processor has SSSE3.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/source.hpp"
#include "text/pointedit/edit.hpp"

namespace {

#if TEXT_EDIT_SSE2
void compare_comma_forms(const std::uint8_t* data, std::size_t size) {
  std::string expected(reinterpret_cast<const char*>(data), size);
  expected.resize(text::edit_detail::drop_commas_scalar(expected.data(), size));
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // Sixteen offsets in a row meet every start modulo 16, whatever the
    // allocator aligns to.
    const auto buffer = std::make_unique<char[]>(offset + size);
    char* p = buffer.get() + offset;
    if (size > 0) std::memcpy(p, data, size);
    const std::size_t kept = text::edit_detail::drop_commas_sse2(p, size);
    if (kept != expected.size() || (kept > 0 && std::memcmp(p, expected.data(), kept) != 0)) {
      fuzz::fail("the SSE2 comma removal differs from the scalar one", data, size);
    }
#if TEXT_EDIT_SSSE3
    if (text::edit_detail::processor_has_ssse3()) {
      if (size > 0) std::memcpy(p, data, size);
      const std::size_t packed = text::edit_detail::drop_commas_ssse3(p, size);
      if (packed != expected.size() || (packed > 0 && std::memcmp(p, expected.data(), packed) != 0)) {
        fuzz::fail("the SSSE3 comma removal differs from the scalar one", data, size);
      }
    }
#endif
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if TEXT_EDIT_SSE2
  compare_comma_forms(data, size);
#endif
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string result(line);
  text::point_edit(result);

  const std::size_t point = line.find('.');
  const std::string_view head = point == std::string_view::npos ? std::string_view() : line.substr(0, point);
  const std::string_view tail = point == std::string_view::npos ? line : line.substr(point + 1);
  const auto commas = static_cast<std::size_t>(std::count(head.begin(), head.end(), ','));
  const std::size_t h = head.size() - commas;

  if (result.size() != line.size() - commas + (point == std::string_view::npos ? 1 : 0)) {
    fuzz::fail("the result has the wrong length", data, size);
  }
  if (result.find('.') != h) fuzz::fail("the result's first point stands elsewhere", data, size);
  const std::string_view new_head = std::string_view(result).substr(0, h);
  const std::string_view new_tail = std::string_view(result).substr(h + 1);
  if (new_head.find(',') != std::string_view::npos) fuzz::fail("a comma before the point", data, size);
  if (new_tail.find('3') != std::string_view::npos) fuzz::fail("a \"3\" after the point", data, size);

  std::size_t at = 0;
  for (const char c : head) {
    if (c == ',') continue;
    if (new_head[at++] != c) fuzz::fail("the head's other bytes changed", data, size);
  }
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (new_tail[i] != (tail[i] == '3' ? '+' : tail[i])) fuzz::fail("the tail's other bytes changed", data, size);
  }
  return 0;
}
