// Extended arithmetic against the x87 unit, bit for bit.
//
// Byte 0 picks the operation in its low three bits: + - * / (7 is + too),
// the comparisons, rounding a to a double, or loading a's significand bits
// as a double. Bytes 1-10 and 11-20 are the operands a and b, each a 64-bit
// significand and a 16-bit sign and exponent word, little-endian; missing
// bytes are zero.
//
// The top two bits of each 15-bit exponent field pick where the operand
// lies, so that the ends of the range come up as often as the middle:
// 0 the bottom (fields 0-255: subnormals, the smallest normals), 1 the top
// (0x7FFF down to 0x7F00: infinities, NaNs, the largest values), 2 the
// middle (1 give or take 2^4096, the whole range of doubles), 3 for a
// anywhere (the low 13 bits times 4) and for b near a (a's field give or
// take 128: cancellations, and bits that only the sticky bit carries).
// Bits 3-4 (for a) and 5-6 (for b) of byte 0 shape the significand: as
// given, only its top byte and low 16 bits (exact results, ties, a trace
// far below), its low half cleared, or its low half set (carries). The
// integer bit then follows the field, as in every pattern the arithmetic
// makes.
//
// Every result, NaNs included, must have the bits the unit gives; a
// rounding to double must report overflow exactly when a finite value
// becomes infinite and an invalid operation exactly for a NaN.
//
// Without an 80-bit long double there is nothing to compare with: the
// operations still run under the sanitizers.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/extended.hpp"
#include "fuzz/source.hpp"
#include "support/x87.hpp"

namespace {

using rt::Extended;

constexpr std::size_t kInput = 21;

// `partner` is a's exponent field when reading b, else negative.
Extended operand(const std::uint8_t* bytes, int shape, int partner) {
  std::uint64_t sig;
  std::uint16_t se;
  std::memcpy(&sig, bytes, 8);
  std::memcpy(&se, bytes + 8, 2);
  constexpr std::uint64_t kLowHalf = 0xFFFFFFFF;
  switch (shape) {
    case 1: sig &= 0xFF0000000000FFFF; break;
    case 2: sig &= ~kLowHalf; break;
    case 3: sig |= kLowHalf; break;
    default: break;
  }
  const int f = se & 0x7FFF;
  int field;
  switch (f >> 13) {
    case 0: field = f & 0xFF; break;
    case 1: field = 0x7FFF - (f & 0xFF); break;
    case 2: field = 16383 - 4096 + (f & 0x1FFF); break;
    default: field = partner < 0 ? (f & 0x1FFF) * 4 : std::clamp(partner - 128 + (f & 0xFF), 0, 0x7FFF); break;
  }
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  sig = field != 0 ? sig | kIntegerBit : sig & ~kIntegerBit;
  return Extended::from_bits(static_cast<std::uint16_t>((se & 0x8000) | field), sig);
}

int relations(Extended a, Extended b) {
  return (a == b) | (a < b) << 1 | (a <= b) << 2 | (a > b) << 3 | (a >= b) << 4 | (a != b) << 5;
}

[[noreturn]] void fail(const char* what, const std::uint8_t* input) { fuzz::fail(what, input, kInput); }

#if RT_HAVE_X87

using support::same_bits;
using support::to_x87;

void check(int op, Extended a, Extended b, const std::uint8_t* input) {
  volatile long double x = to_x87(a);
  volatile long double y = to_x87(b);
  switch (op) {
    case 0:
      if (!same_bits(a + b, x + y)) fail("a + b differs from the x87 unit", input);
      break;
    case 1:
      if (!same_bits(a - b, x - y)) fail("a - b differs from the x87 unit", input);
      break;
    case 2:
      if (!same_bits(a * b, x * y)) fail("a * b differs from the x87 unit", input);
      break;
    case 3:
      if (!same_bits(a / b, x / y)) fail("a / b differs from the x87 unit", input);
      break;
    case 4: {
      const int want = (x == y) | (x < y) << 1 | (x <= y) << 2 | (x > y) << 3 | (x >= y) << 4 | (x != y) << 5;
      if (relations(a, b) != want) fail("a comparison differs from the x87 unit", input);
      break;
    }
    case 5: {
      const double want = static_cast<double>(x);
      const rt::Result<double> got = rt::round_to_double(a);
      if (std::memcmp(&got.value, &want, sizeof want) != 0) fail("round_to_double differs from the x87 unit", input);
      const bool overflow = !a.is_nan() && !a.is_inf() && std::isinf(want);
      const rt::Fault fault = a.is_nan() ? rt::Fault::invalid_operation
                              : overflow ? rt::Fault::overflow
                                         : rt::Fault::none;
      if (got.fault != fault) fail("round_to_double reports the wrong fault", input);
      break;
    }
    default: {
      double d;
      const std::uint64_t bits = a.significand();
      std::memcpy(&d, &bits, 8);
      volatile double v = d;
      if (!same_bits(Extended(d), static_cast<long double>(v))) fail("a double loads differently on the x87 unit", input);
      break;
    }
  }
}

#else

void check(int op, Extended a, Extended b, const std::uint8_t*) {
  const Extended r[] = {a + b, a - b, a * b, a / b};
  static_cast<void>(r);
  static_cast<void>(relations(a, b));
  static_cast<void>(rt::round_to_double(a));
  static_cast<void>(op);
}

#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t input[kInput] = {};
  std::memcpy(input, data, size < kInput ? size : kInput);
  const int op = input[0] & 7;
  const Extended a = operand(input + 1, input[0] >> 3 & 3, -1);
  const Extended b = operand(input + 11, input[0] >> 5 & 3, a.sign_exponent() & 0x7FFF);
  check(op == 7 ? 0 : op, a, b, input);
  return 0;
}
