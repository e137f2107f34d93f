// The search for a line's end (common/input.hpp): the SIMD form of this
// build (SSE2, or WebAssembly's SIMD128), or the scalar one where there is
// none, against the scalar form and an independent reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string_view>
#include <vector>

#include "common/input.hpp"

namespace {

// The search for a line's end, both forms of it, against an independent
// reading on generated buffers: every length up to a few 32-byte steps and
// some long ones, at every alignment of a 16-byte load, with none, one, a
// few or many of LF, CR and Ctrl+Z among bytes that differ from them in one
// bit, or among any bytes.
TEST(FindLineSpecial, SimdFormAgreesWithTheScalarForm) {
  std::mt19937 gen(29);
  const char specials[] = {'\n', '\r', rt::kEndOfInput};
  const unsigned char near[] = {'\n' ^ 1, '\n' ^ 0x80, '\r' ^ 4, '\r' ^ 0x80, 26 ^ 2, 26 ^ 0x80, 0, 0xFF, ' '};
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 130; ++n) lengths.push_back(n);
  for (const std::size_t n : {255, 256, 257, 1000, 4095, 4096}) lengths.push_back(n);
  std::vector<char> storage(4096 + 16);
  for (const std::size_t n : lengths) {
    for (std::size_t align = 0; align < 16; ++align) {
      for (int density = 0; density < 4; ++density) {
        char* p = storage.data() + align;
        // Bytes of any value, bytes next to the specials' codes, or text
        // (codes 27 to 126, none of which is 26 or less).
        const unsigned source = gen() % 3;
        const bool any_bytes = source == 0;
        for (std::size_t i = 0; i < n; ++i) {
          p[i] = static_cast<char>(source == 0   ? gen() % 256
                                   : source == 1 ? near[gen() % sizeof near]
                                                 : 27 + gen() % 100);
        }
        if (any_bytes) std::replace_if(p, p + n, [](char c) { return c == '\n' || c == '\r' || c == 26; }, 'x');
        // density: 0 none, 1 one, 2 about one in 64 bytes, 3 one in 4.
        const std::size_t count = density == 0 ? 0 : density == 1 ? 1 : density == 2 ? n / 64 + 1 : n / 4 + 1;
        for (std::size_t k = 0; k < count && n > 0; ++k) p[gen() % n] = specials[gen() % 3];
        const std::size_t want = std::min(std::string_view(p, n).find_first_of("\n\r\x1a"), n);
        ASSERT_EQ(rt::find_line_special_scalar(p, n), want) << "n " << n << " align " << align;
        ASSERT_EQ(rt::find_line_special(p, n), want) << "n " << n << " align " << align;
      }
    }
  }
}

}  // namespace
