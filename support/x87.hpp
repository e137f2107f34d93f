#pragma once
// The x87 unit as an oracle for rt::Extended, through the compiler's
// long double where that is the unit's 80-bit format (64-bit significand,
// 15-bit exponent). Elsewhere kHaveX87 is false and the helpers are absent:
// a check that needs them is skipped. Header-only and free of any test
// framework, for unit tests and fuzz targets alike.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/extended.hpp"

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define RT_HAVE_X87 1
#else
#define RT_HAVE_X87 0
#endif

namespace support {

inline constexpr bool kHaveX87 = RT_HAVE_X87 != 0;

#if RT_HAVE_X87

// The same 80 bits: the significand, then the sign and exponent word.
inline long double to_x87(rt::Extended x) {
  long double v = 0;
  const std::uint64_t sig = x.significand();
  const std::uint16_t se = x.sign_exponent();
  std::memcpy(&v, &sig, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &se, 2);
  return v;
}

inline rt::Extended from_x87(long double v) {
  std::uint64_t sig;
  std::uint16_t se;
  std::memcpy(&sig, &v, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
  return rt::Extended::from_bits(se, sig);
}

inline bool same_bits(rt::Extended got, long double want) {
  const rt::Extended w = from_x87(want);
  return got.sign_exponent() == w.sign_exponent() && got.significand() == w.significand();
}

// A real answer's value built on the unit in the steps read real takes: the
// decimal digits of the mantissa accumulated as v * 10 + digit, then
// v * 10^power or v / 10^-power, 10^k the long double nearest to it as
// strtold reads "1e<k>" (infinity past the range). A power of 5120 or more
// gives infinity, -5120 or less zero, and a product past the range below the
// limit the largest finite value; a mantissa of zeros is zero. The sign
// comes last.
inline long double x87_power_of_ten(int k) {
  static const std::vector<long double> powers = [] {
    std::vector<long double> t(5120);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::strtold(("1e" + std::to_string(i)).c_str(), nullptr);
    return t;
  }();
  return powers[static_cast<std::size_t>(k)];
}

inline long double x87_real(bool negative, std::string_view digits, long long power) {
  long double mantissa = 0.0L;
  for (const char c : digits) mantissa = mantissa * 10.0L + static_cast<long double>(c - '0');
  long double magnitude;
  if (mantissa == 0.0L || power <= -5120) {
    magnitude = 0.0L;
  } else if (power >= 5120) {
    magnitude = std::numeric_limits<long double>::infinity();
  } else if (power >= 0) {
    magnitude = mantissa * x87_power_of_ten(static_cast<int>(power));
    if (std::isinf(magnitude)) magnitude = std::numeric_limits<long double>::max();
  } else {
    magnitude = mantissa / x87_power_of_ten(static_cast<int>(-power));
  }
  return negative ? -magnitude : magnitude;
}

#endif

}  // namespace support
