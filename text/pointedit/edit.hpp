#pragma once
// The edit of pointedit, on the line in place and in one pass over it.
//
// The first point of the line divides it: every comma before the point goes,
// every "3" after it becomes "+", and the two parts are joined again around
// one point. A line without a point is edited as if its point stood before
// its first character, so the result then begins with a point.
//
//   1,234.5363  ->  1234.5+6+
//   3,3         ->  .+,+
//
// Bytes are bytes: every byte but ".", "," and "3" goes through unchanged.
// The head shrinks where it stands and the tail is edited where it was
// read: the result is the head, a point and the tail, written as three parts
// (never moved together into one).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The comma removal has a scalar form, compiled everywhere and the reference
// for the others, and an SSE2 form beside it where the target has SSE2.
// Where the compiler can also build code for SSSE3 (GCC and Clang on x86),
// an SSSE3 form is built as well and taken when the processor running the
// program has SSSE3, which is asked once. On WebAssembly built with SIMD128,
// a SIMD128 form packs the bytes as the SSSE3 one does. TEXT_EDIT_SSE2,
// TEXT_EDIT_SSSE3 and TEXT_EDIT_SIMD128 tell which are built
// (common/config.hpp decides, for the whole build). Each form is a function
// of its own, so one build compares them all.
#include "common/config.hpp"
#if RT_HAVE_SSE2
#define TEXT_EDIT_SSE2 1
#include <emmintrin.h>
#else
#define TEXT_EDIT_SSE2 0
#endif
#if TEXT_EDIT_SSE2 && RT_HAVE_SSSE3_BUILD
#define TEXT_EDIT_SSSE3 1
#include <tmmintrin.h>
#else
#define TEXT_EDIT_SSSE3 0
#endif
#if RT_HAVE_SIMD128
#define TEXT_EDIT_SIMD128 1
#include <wasm_simd128.h>
#else
#define TEXT_EDIT_SIMD128 0
#endif

namespace text {

namespace edit_detail {

// Blocks of this many bytes are loaded whole and then stored whole, so that
// the loops over them compile to vector instructions and a block may be
// stored over the bytes it was loaded from.
inline constexpr std::size_t kBlock = 64;

inline char plus_for_three(char c) { return c == '3' ? '+' : c; }

#if TEXT_EDIT_SIMD128
// Four vectors, each "3" lane replaced by "+" through a bitselect.
inline void plus_block(char* to, const char* from) {
  const v128_t three = wasm_i8x16_splat('3');
  const v128_t plus = wasm_i8x16_splat('+');
  v128_t block[4];
  for (std::size_t k = 0; k < 4; ++k) block[k] = wasm_v128_load(from + 16 * k);
  for (std::size_t k = 0; k < 4; ++k) {
    wasm_v128_store(to + 16 * k, wasm_v128_bitselect(plus, block[k], wasm_i8x16_eq(block[k], three)));
  }
}
#else
// Where the compiler vectorises the loop by itself (SSE2 and the like).
inline void plus_block(char* to, const char* from) {
  char block[kBlock];
  std::memcpy(block, from, kBlock);
  for (char& c : block) c = plus_for_three(c);
  std::memcpy(to, block, kBlock);
}
#endif

// The reference for plus_in_place: one byte at a time.
inline void plus_in_place_scalar(char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = plus_for_three(p[i]);
}

// p[0, n) with every "3" turned into "+", in place: bytewise up to a 64-byte
// boundary, so that no block's loads and stores straddle cache lines, then a
// block at a time.
inline void plus_in_place(char* p, std::size_t n) {
  std::size_t i = 0;
  const auto misaligned = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p) % kBlock);
  for (const std::size_t lead = misaligned == 0 ? 0 : kBlock - misaligned; i < lead && i < n; ++i) {
    p[i] = plus_for_three(p[i]);
  }
  for (; i + kBlock <= n; i += kBlock) plus_block(p + i, p + i);
  for (; i < n; ++i) p[i] = plus_for_three(p[i]);
}

// Moves p[0, n) together without its commas; returns how many bytes remain,
// which then stand in p[0, kept). The bytes from there to n are left
// unspecified, and nothing outside p[0, n) is read or written. With `kept`
// and `from` it goes on from a partial run: p[0, kept) done, p[from, n) not.
inline std::size_t drop_commas_scalar(char* p, std::size_t n, std::size_t kept = 0, std::size_t from = 0) {
  for (std::size_t i = from; i < n; ++i) {
    const char c = p[i];
    p[kept] = c;
    kept += c != ',';
  }
  return kept;
}

#if TEXT_EDIT_SSE2
// The same result as drop_commas_scalar, 64 bytes at a time, four SSE2
// vectors: a block without a comma is stored whole; in a block with commas
// each run between them is stored as 64 bytes from a copy of the block and
// the next one, and the next store writes over what the last one carried
// beyond the run's end. A block costs the same whatever its commas' places,
// with one branch a run. No store reaches more than 127 bytes past its
// block's start: the next block is loaded before, and the loop stops 128
// bytes before n.
inline std::size_t drop_commas_sse2(char* p, std::size_t n) {
  constexpr std::size_t kVector = 16;
  constexpr std::size_t kRun = 4 * kVector;
  if (n < 2 * kRun) return drop_commas_scalar(p, n);
  const __m128i comma = _mm_set1_epi8(',');
  const auto load = [p](std::size_t at, __m128i (&into)[4]) {
    for (std::size_t k = 0; k < 4; ++k) into[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + k * kVector));
  };
  const auto store = [](char* at, const __m128i (&from)[4]) {
    for (std::size_t k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k * kVector), from[k]);
  };
  std::size_t kept = 0;
  std::size_t i = 0;
  __m128i block[4];
  __m128i next[4];
  load(0, block);
  for (; i + 2 * kRun <= n; i += kRun) {
    load(i + kRun, next);
    std::uint64_t commas = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      commas |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block[k], comma))))
                << (k * kVector);
    }
    if (commas == 0) {
      store(p + kept, block);
      kept += kRun;
    } else {
      alignas(16) char copy[2 * kRun];
      store(copy, block);
      store(copy + kRun, next);
      std::size_t start = 0;
      for (;;) {
        const std::size_t end = commas != 0 ? static_cast<std::size_t>(std::countr_zero(commas)) : kRun;
        std::memcpy(p + kept, copy + start, kRun);
        kept += end - start;
        if (commas == 0) break;
        start = end + 1;
        commas &= commas - 1;
      }
    }
    for (std::size_t k = 0; k < 4; ++k) block[k] = next[k];
  }
  // The last stores may have reached into the block not yet done: it goes
  // back where it was (all that is kept lies before it) and is done bytewise.
  store(p + i, block);
  return drop_commas_scalar(p, n, kept, i);
}
#endif

#if TEXT_EDIT_SSSE3 || TEXT_EDIT_SIMD128
// For each mask of commas in 8 bytes: the shuffle that packs the other bytes
// to the front, and how many there are.
struct PackTables {
  std::uint64_t shuffle[256];
  std::uint8_t kept[256];
};

inline constexpr PackTables kPack = [] {
  PackTables t{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned k = 0;
    for (unsigned b = 0; b < 8; ++b) {
      if ((mask >> b & 1) == 0) t.shuffle[mask] |= std::uint64_t{b} << (8 * k++);
    }
    t.kept[mask] = static_cast<std::uint8_t>(k);
  }
  return t;
}();
#endif

#if TEXT_EDIT_SSSE3
// The same result as drop_commas_scalar, 16 bytes at a time and without a
// branch on the commas: each half of a vector is packed by one shuffle and
// stored as 8 bytes where the kept bytes end. No store reaches past the
// vector it comes from; the last bytes are done bytewise.
[[gnu::target("ssse3")]] inline std::size_t drop_commas_ssse3(char* p, std::size_t n) {
  constexpr std::size_t kVector = 16;
  const __m128i comma = _mm_set1_epi8(',');
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i + kVector <= n; i += kVector) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
    const unsigned low = commas & 0xFF;
    const unsigned high = commas >> 8;
    const __m128i low_order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack.shuffle[low]));
    const __m128i high_order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack.shuffle[high]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + kept), _mm_shuffle_epi8(v, low_order));
    kept += kPack.kept[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + kept), _mm_shuffle_epi8(_mm_srli_si128(v, 8), high_order));
    kept += kPack.kept[high];
  }
  return drop_commas_scalar(p, n, kept, i);
}

// Whether the processor running the program has SSSE3.
inline bool processor_has_ssse3() {
#if RT_TARGET_HAS_SSSE3
  return true;
#else
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
#endif
}
#endif

#if TEXT_EDIT_SIMD128
// drop_commas_ssse3 in WebAssembly's SIMD: the same table, a swizzle for
// each half of a vector (the high half's indices moved up by 8), each half
// stored as 8 bytes where the kept bytes end.
inline std::size_t drop_commas_simd128(char* p, std::size_t n) {
  constexpr std::size_t kVector = 16;
  const v128_t comma = wasm_i8x16_splat(',');
  const v128_t high_half = wasm_i8x16_splat(8);
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i + kVector <= n; i += kVector) {
    const v128_t v = wasm_v128_load(p + i);
    const std::uint32_t commas = wasm_i8x16_bitmask(wasm_i8x16_eq(v, comma));
    const std::uint32_t low = commas & 0xFF;
    const std::uint32_t high = commas >> 8;
    const v128_t low_order = wasm_v128_load64_zero(&kPack.shuffle[low]);
    const v128_t high_order = wasm_i8x16_add(wasm_v128_load64_zero(&kPack.shuffle[high]), high_half);
    wasm_v128_store64_lane(p + kept, wasm_i8x16_swizzle(v, low_order), 0);
    kept += kPack.kept[low];
    wasm_v128_store64_lane(p + kept, wasm_i8x16_swizzle(v, high_order), 0);
    kept += kPack.kept[high];
  }
  return drop_commas_scalar(p, n, kept, i);
}
#endif

// The forms of the comma removal.
enum class CommaPass { scalar, sse2, ssse3, simd128 };

// Whether this build has `form` and this processor can run it.
inline bool runs_here(CommaPass form) {
  switch (form) {
    case CommaPass::scalar: return true;
    case CommaPass::sse2: return TEXT_EDIT_SSE2 != 0;
    case CommaPass::simd128: return TEXT_EDIT_SIMD128 != 0;
    case CommaPass::ssse3:
#if TEXT_EDIT_SSSE3
      return processor_has_ssse3();
#else
      return false;
#endif
  }
  return false;
}

// The fastest form that runs here.
inline CommaPass fastest_comma_pass() {
  if (runs_here(CommaPass::simd128)) return CommaPass::simd128;
  if (runs_here(CommaPass::ssse3)) return CommaPass::ssse3;
  if (runs_here(CommaPass::sse2)) return CommaPass::sse2;
  return CommaPass::scalar;
}

// drop_commas_scalar's result by `form`, which must run here.
inline std::size_t drop_commas(CommaPass form, char* p, std::size_t n) {
  switch (form) {
#if TEXT_EDIT_SSSE3
    case CommaPass::ssse3: return drop_commas_ssse3(p, n);
#endif
#if TEXT_EDIT_SSE2
    case CommaPass::sse2: return drop_commas_sse2(p, n);
#endif
#if TEXT_EDIT_SIMD128
    case CommaPass::simd128: return drop_commas_simd128(p, n);
#endif
    default: return drop_commas_scalar(p, n);
  }
}

}  // namespace edit_detail

// The edited line: the head, then one point, then the tail.
struct EditedLine {
  std::string_view head;
  std::string_view tail;
};

namespace edit_detail {

// point_edit with the comma removal by `form`.
inline EditedLine point_edit_by(CommaPass form, char* p, std::size_t n) {
  const void* found = std::memchr(p, '.', n);
  if (found == nullptr) {
    plus_in_place(p, n);
    return {{p, 0}, {p, n}};
  }
  const auto point = static_cast<std::size_t>(static_cast<const char*>(found) - p);
  const std::size_t head = drop_commas(form, p, point);
  const std::size_t tail = n - point - 1;
  plus_in_place(p + point + 1, tail);
  return {{p, head}, {p + point + 1, tail}};
}

}  // namespace edit_detail

// Edits the line in place: any line of bytes with data() and size()
// (std::string, rt::Line). The result's parts are views into it, valid while
// the line stays as it is.
template <class Line>
EditedLine point_edit(Line& line) {
  using namespace edit_detail;
  return point_edit_by(fastest_comma_pass(), line.data(), line.size());
}

}  // namespace text
