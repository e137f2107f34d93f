// The edit of pointedit over arbitrary lines: the structure of the result.
//
// With h the bytes before the line's first point less their commas (the
// whole line's count when it has no point, which then counts as standing
// in front of it):
// - the result is a head of h bytes at the line's start, with no comma and
//   no point, and a tail where the line's bytes after its first point stood
//   (the whole line without one), with no "3";
// - the head holds the line's head's bytes other than commas in their
//   order, the tail the line's tail's bytes with each "3" a "+" and every
//   other byte unchanged.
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

using text::edit_detail::CommaPass;

void compare_comma_forms(const std::uint8_t* data, std::size_t size) {
  std::string expected(reinterpret_cast<const char*>(data), size);
  expected.resize(text::edit_detail::drop_commas_scalar(expected.data(), size));
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // Sixteen offsets in a row meet every start modulo 16, whatever the
    // allocator aligns to.
    const auto buffer = std::make_unique<char[]>(offset + size);
    char* p = buffer.get() + offset;
    for (const CommaPass form : {CommaPass::sse2, CommaPass::ssse3, CommaPass::simd128}) {
      if (!text::edit_detail::runs_here(form)) continue;
      if (size > 0) std::memcpy(p, data, size);
      const std::size_t kept = text::edit_detail::drop_commas(form, p, size);
      if (kept != expected.size() || (kept > 0 && std::memcmp(p, expected.data(), kept) != 0)) {
        fuzz::fail(form == CommaPass::sse2    ? "the SSE2 comma removal differs from the scalar one"
                   : form == CommaPass::ssse3 ? "the SSSE3 comma removal differs from the scalar one"
                                              : "the SIMD128 comma removal differs from the scalar one",
                   data, size);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  compare_comma_forms(data, size);
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string edited(line);
  const text::EditedLine result = text::point_edit(edited);

  const std::size_t point = line.find('.');
  const std::string_view head = point == std::string_view::npos ? std::string_view() : line.substr(0, point);
  const std::string_view tail = point == std::string_view::npos ? line : line.substr(point + 1);
  const auto commas = static_cast<std::size_t>(std::count(head.begin(), head.end(), ','));
  const std::size_t h = head.size() - commas;

  if (result.head.data() != edited.data() || result.head.size() != h) {
    fuzz::fail("the head is not the line's first bytes less its commas", data, size);
  }
  if (result.tail.data() != edited.data() + (line.size() - tail.size()) || result.tail.size() != tail.size()) {
    fuzz::fail("the tail is not where it was read", data, size);
  }
  if (result.head.find_first_of(",.") != std::string_view::npos) fuzz::fail("a comma or a point in the head", data, size);
  if (result.tail.find('3') != std::string_view::npos) fuzz::fail("a \"3\" after the point", data, size);

  std::size_t at = 0;
  for (const char c : head) {
    if (c == ',') continue;
    if (result.head[at++] != c) fuzz::fail("the head's other bytes changed", data, size);
  }
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (result.tail[i] != (tail[i] == '3' ? '+' : tail[i])) fuzz::fail("the tail's other bytes changed", data, size);
  }
  return 0;
}
