// Real answers: the first 64 bytes of the input (the longest word a read
// takes) as one word, read with parse_real and stored with round_to_double.
//
// - The word is accepted exactly when it is in the grammar: an optional
//   sign, digits, optionally "." and digits, optionally "e" or "E" with an
//   optional sign and at least one digit, with a point or at least one digit
//   in the mantissa. A rejected word gives 0.
// - An accepted word's double lies within one unit in the last place of the
//   correctly rounded value std::strtod gives the same word, with the sign
//   it gives, counting the largest double and infinity one unit apart: the
//   value is built in extended precision and so may round the other way.
//   Too large a value is reported (205) only where the correctly rounded
//   one is the largest double or beyond.
// - A word stores as infinity exactly when its power of ten (the exponent
//   less the digits after the point) is 5120 or more and its mantissa is
//   not all zeros; at -5120 or less it stores as zero. Never a NaN.
// - Where the compiler's long double is the x87 80-bit format, the extended
//   value has the bits the unit gives in the same steps: the digits
//   accumulated as v * 10 + digit, then v * 10^p or v / 10^-p with 10^k the
//   nearest long double (as strtold reads it), the largest finite value for
//   a product past the range below the 5120 limit.

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>

#include "common/extended.hpp"
#include "common/read_number.hpp"
#include "fuzz/source.hpp"
#include "support/x87.hpp"

namespace {

constexpr std::size_t kWord = 64;

// The word's parts as the grammar cuts them.
struct Parts {
  bool negative = false;
  std::string integer_digits;
  std::string fraction_digits;
  long long exponent = 0;  // saturated far beyond any limit that matters
};

bool cut(std::string_view word, Parts& parts) {
  static const std::regex grammar(R"(([+-]?)([0-9]*)(\.([0-9]*))?(?:[eE]([+-]?)([0-9]+))?)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(word.begin(), word.end(), m, grammar)) return false;
  parts.negative = m[1].str() == "-";
  parts.integer_digits = m[2].str();
  parts.fraction_digits = m[4].str();
  if (parts.integer_digits.empty() && !m[3].matched) return false;
  for (const char c : m[6].str()) parts.exponent = std::min(parts.exponent * 10 + (c - '0'), 1000000000LL);
  if (m[5].str() == "-") parts.exponent = -parts.exponent;
  return true;
}

// Doubles in order as integers: neighbours differ by one, both zeros are 0
// and infinity follows the largest double.
std::int64_t rank(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const auto magnitude = static_cast<std::int64_t>(bits & ~(std::uint64_t{1} << 63));
  return std::signbit(d) ? -magnitude : magnitude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string word(reinterpret_cast<const char*>(data), size < kWord ? size : kWord);
  const rt::Result<rt::Extended> got = rt::parse_real(word);
  Parts parts;
  const bool valid = cut(word, parts);
  if (got.ok() != valid) {
    fuzz::fail(got.ok() ? "parse_real accepts a word outside the grammar" : "parse_real rejects a word of the grammar",
               word.data(), word.size());
  }
  if (!got.ok()) {
    if (got.fault != rt::Fault::malformed_number) fuzz::fail("a rejected word is not a malformed number", word.data(), word.size());
    if (got.value.sign_exponent() != 0 || got.value.significand() != 0) {
      fuzz::fail("a rejected word gives a value other than +0", word.data(), word.size());
    }
    return 0;
  }

  const rt::Result<double> store = rt::round_to_double(got.value);
  const double stored = store.value;
  const int code = rt::code_of(store.fault);
  if (code != 0 && code != 205) fuzz::fail("round_to_double reports neither success nor overflow", word.data(), word.size());
  if (std::isnan(stored)) fuzz::fail("a word stores as NaN", word.data(), word.size());

  const std::string digits = parts.integer_digits + parts.fraction_digits;
  const bool nonzero = digits.find_first_not_of('0') != std::string::npos;
  const long long power = parts.exponent - static_cast<long long>(parts.fraction_digits.size());
#if RT_HAVE_X87
  if (!support::same_bits(got.value, support::x87_real(parts.negative, digits, power))) {
    fuzz::fail("the extended value differs from the x87 unit's", word.data(), word.size());
  }
#endif

  double want = parts.negative ? -0.0 : 0.0;
  if (!digits.empty()) {
    char* end = nullptr;
    errno = 0;
    want = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size()) fuzz::fail("strtod stops inside a word of the grammar", word.data(), word.size());
  }
  if (std::signbit(stored) != std::signbit(want)) fuzz::fail("the stored double has the wrong sign", word.data(), word.size());

  const bool infinite = nonzero && power >= 5120;
  if (infinite) {
    if (code != 0 || !std::isinf(stored)) fuzz::fail("a power of 5120 or more does not store as infinity", word.data(), word.size());
    return 0;
  }
  if (code == 0 && std::isinf(stored)) fuzz::fail("infinity from a power below 5120", word.data(), word.size());
  if (power <= -5120 && stored != 0.0) fuzz::fail("a power of -5120 or less does not store as zero", word.data(), word.size());
  if (code == 205 && !std::isinf(stored)) fuzz::fail("an overflow stores a finite double", word.data(), word.size());

  const std::int64_t a = rank(stored);
  const std::int64_t b = rank(want);
  if ((a > b ? a - b : b - a) > 1) fuzz::fail("more than one unit in the last place from strtod", word.data(), word.size());
  return 0;
}
