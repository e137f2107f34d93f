/*
 * Checks rt::Extended, a floating-point value held as a sign-and-exponent word and a 64-bit
 * significand, and the 128-bit integer helpers of rt::wide, by comparing exact bit patterns. The
 * tables of operands, orderings and conversions run through the software and, where long double
 * has the 80-bit format, through the x87 unit too, so a wrong expectation shows up as well as a
 * wrong result. Operands then generates cases aimed at the rounding boundaries, with the unit's
 * answer as the expected one. Without that format the hardware tests skip themselves and the
 * tables still check the software. The generators have fixed seeds, so a failing case returns on
 * the next run of the same build.
 */
#include "common/extended.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>

#include "common/wide.hpp"
#include "support/x87.hpp"

namespace rt {

// Failure messages show the two fields.
void PrintTo(const Extended& x, std::ostream* os) {
  // Four hex digits, a colon, sixteen digits and the terminator take 22 of the 32 bytes.
  // GoogleTest finds this function by argument-dependent lookup, so it has to stay in Extended's
  // own namespace.
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent(), static_cast<unsigned long long>(x.significand()));
  *os << text;
}

}  // namespace rt

namespace {

using rt::Extended;
using rt::Fault;

// The integer bit, which this format stores instead of implying it. A normal number has it set, so
// kTop alone is a significand of 1.0 and kTop | 1 is 1 + 2^-63, the next value up.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// As a significand this is the largest one, 2 - 2^-63: rounding it up carries into the exponent.
constexpr std::uint64_t kOnes = ~std::uint64_t{0};

// The sign is bit 15 of the first argument and the exponent, biased by 16383, the 15 bits below.
// X(0x4000, 0xC000000000000000) is 1.5 * 2^1 = 3.
constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::from_bits(sign_exponent, significand);
}

// 2^e, normal.
constexpr Extended pow2(int e) { return X(static_cast<std::uint16_t>(16383 + e), kTop); }

const Extended kZero = X(0, 0);
const Extended kNegZero = X(0x8000, 0);
const Extended kOne = pow2(0);
const Extended kHalf = pow2(-1);
const Extended kThree = X(0x4000, 0xC000000000000000);
// 2^-16382, the last value before the integer bit has to go.
const Extended kMinNormal = X(0x0001, kTop);
// Exponent field 0 has the scale of field 1, so the lowest bit is worth 2^(-16382 - 63) =
// 2^-16445.
const Extended kMinSubnormal = X(0, 1);
const Extended kMax = Extended::max_finite();
const Extended kInf = Extended::infinity();
const Extended kNaN = Extended::quiet_nan();  // FFFF:C000000000000000

// NaN operands: quiet ones, signalling ones, and patterns the x87 unit
// does not support.
const Extended kQuietA = X(0x7FFF, 0xC000000000000001);
// Differs from kQuietA in the sign alone, so a pair of these two tests the last tie-break between
// NaNs.
const Extended kQuietANeg = X(0xFFFF, 0xC000000000000001);
const Extended kQuietBNeg = X(0xFFFF, 0xC000000000000002);
// Bit 62 is clear, which makes it signalling. Quieting sets that bit and keeps the rest:
// 8000000000000005 becomes C000000000000005.
const Extended kSignalling = X(0x7FFF, 0x8000000000000005);
// Once quieted this is all ones, larger than kQuietA's significand. A sum with kQuietA must still
// give kQuietA, which shows that the choice is made before quieting.
const Extended kSignallingBig = X(0x7FFF, 0xBFFFFFFFFFFFFFFF);
// A nonzero exponent field without the integer bit.
const Extended kUnnormal = X(0x3FFF, 0x4000000000000000);
const Extended kPseudoInf = X(0x7FFF, 0);
const Extended kPseudoNaN = X(0x7FFF, 0x4000000000000001);
// Field 0 with the integer bit set. It has the scale of field 1 and so the value of kMinNormal,
// though not its bits.
const Extended kPseudoDenormal = X(0, kTop);

::testing::AssertionResult same_bits(Extended got, Extended want) {
  // The fields are compared, not the values: == would take -0 for 0 and would refuse a NaN that is
  // exactly right.
  if (got.sign_exponent() == want.sign_exponent() && got.significand() == want.significand()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " is not "
                                       << ::testing::PrintToString(want);
}

// The random test casts i % 4 to this type, so the enumerators must keep the values 0 to 3.
enum class Op { add, subtract, multiply, divide };

const char* symbol(Op op) {
  // There is no default label, so a compiler can warn when a new operation is left out here.
  switch (op) {
    case Op::add: return "+";
    case Op::subtract: return "-";
    case Op::multiply: return "*";
    case Op::divide: return "/";
  }
  return "?";
}

Extended apply(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::add: return a + b;
    case Op::subtract: return a - b;
    case Op::multiply: return a * b;
    case Op::divide: return a / b;
  }
  return kNaN;
}

// Comparing doubles as bits tells -0 from 0 and one NaN from another.
std::uint64_t bits_of(double d) { return std::bit_cast<std::uint64_t>(d); }

// ------------------------------------------------------------ the oracle

// The x87 unit through the compiler's 80-bit long double: volatile
// operands keep the compiler from folding, so the unit itself computes.
#if RT_HAVE_X87

constexpr bool kHaveHardware = true;

using support::from_x87;
using support::to_x87;

// The table expects the unit's default control word: round to nearest, ties to even, with a full
// 64-bit significand. Moving 80-bit values in and out leaves their bits alone, so a signalling NaN
// reaches the operation still signalling.
[[gnu::noinline]] Extended hardware(Op op, Extended a, Extended b) {
  volatile long double x = to_x87(a);
  volatile long double y = to_x87(b);
  switch (op) {
    case Op::add: return from_x87(x + y);
    case Op::subtract: return from_x87(x - y);
    case Op::multiply: return from_x87(x * y);
    case Op::divide: return from_x87(x / y);
  }
  return kNaN;
}

// The narrowing conversion is where the unit rounds to 53 bits or fewer. Only the value comes
// back; a test that wants the fault has to derive it.
[[gnu::noinline]] std::uint64_t hardware_to_double(Extended a) {
  volatile long double x = to_x87(a);
  return bits_of(static_cast<double>(x));
}

// Widening is exact for numbers, but the unit turns a signalling NaN quiet as it loads a double.
[[gnu::noinline]] Extended hardware_from_double(double d) {
  volatile double x = d;
  return from_x87(static_cast<long double>(x));
}

// ==, <, <=, >, >= as bits.
[[gnu::noinline]] int hardware_relations(Extended a, Extended b) {
  // The layout is that of relations() and relations_of(), so their results compare directly: less
  // is 2 + 4 = 6, equal 1 + 4 + 16 = 21, greater 8 + 16 = 24 and unordered 0.
  volatile long double x = to_x87(a);
  volatile long double y = to_x87(b);
  return (x == y) | (x < y) << 1 | (x <= y) << 2 | (x > y) << 3 | (x >= y) << 4;
}

#else

// These definitions let the hardware tests compile where the format is absent. Each such test
// leaves through REQUIRE_HARDWARE before it calls one, so their results are not compared with
// anything.
constexpr bool kHaveHardware = false;
Extended hardware(Op, Extended, Extended) { return kNaN; }
std::uint64_t hardware_to_double(Extended) { return 0; }
Extended hardware_from_double(double) { return kNaN; }
int hardware_relations(Extended, Extended) { return 0; }

#endif

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body: inside a helper function it would leave only the helper and the test would run on.
#define REQUIRE_HARDWARE() \
  if (!kHaveHardware) GTEST_SKIP() << "no x87 80-bit long double to compare with"

// All five operators are evaluated, so one that disagrees with the others shows as a wrong bit.
// The operator != is not among them; ComparesByValue checks it apart.
int relations(Extended a, Extended b) {
  return (a == b) | (a < b) << 1 | (a <= b) << 2 | (a > b) << 3 | (a >= b) << 4;
}

// ------------------------------------------------------- the wide helper

::testing::AssertionResult same_wide(rt::wide::Wide got, std::uint64_t high, std::uint64_t low) {
  // The value is high * 2^64 + low.
  if (rt::wide::high(got) == high && rt::wide::low(got) == low) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << rt::wide::high(got) << ':' << rt::wide::low(got)
                                       << " is not " << high << ':' << low;
}

// The portable and, where the compiler has a 128-bit integer, the native
// multiply and divide: every check below runs on each form there is.
struct WideForm {
  const char* name;
  rt::wide::Wide (*multiply)(std::uint64_t, std::uint64_t);
  // Takes dividend and divisor and writes the remainder to the reference. The quotient has only 64
  // bits, so the callers below keep the dividend's high half smaller than the divisor.
  std::uint64_t (*divide)(rt::wide::Wide, std::uint64_t, std::uint64_t&);
};

// The portable form has to stay first: it exists in every build, and FormsAgreeOnGeneratedOperands
// takes entry 0 as the reference.
const WideForm kWideForms[] = {
    {"portable", [](std::uint64_t a, std::uint64_t b) { return rt::wide::multiply_portable(a, b); },
     [](rt::wide::Wide w, std::uint64_t d, std::uint64_t& r) { return rt::wide::divide_portable(w, d, r); }},
#if RT_HAVE_INT128
    {"native", [](std::uint64_t a, std::uint64_t b) { return rt::wide::multiply_native(a, b); },
     [](rt::wide::Wide w, std::uint64_t d, std::uint64_t& r) { return rt::wide::divide_native(w, d, r); }},
#endif
};

TEST(Wide, MultiplyCarriesBetweenTheHalves) {
  for (const WideForm& form : kWideForms) {
    SCOPED_TRACE(form.name);
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high half is 2^64 - 2 and the low half 1.
    EXPECT_TRUE(same_wide(form.multiply(kOnes, kOnes), kOnes - 1, 1));
    // (2^32 + 1)(2^32 - 1) = 2^64 - 1: the largest product that leaves the high half empty.
    EXPECT_TRUE(same_wide(form.multiply((std::uint64_t{1} << 32) + 1, (std::uint64_t{1} << 32) - 1), 0, kOnes));
    // (2^32 - 1)^2 * 2^32 = 2^96 - 2^65 + 2^32, which puts 2^32 - 2 in the high half and 2^32 in
    // the low one.
    EXPECT_TRUE(same_wide(form.multiply(0xFFFFFFFF, 0xFFFFFFFF00000000), 0xFFFFFFFE, 0x0000000100000000));
    EXPECT_TRUE(same_wide(form.multiply(0, kOnes), 0, 0));
    EXPECT_TRUE(same_wide(form.multiply(kTop, 2), 1, 0));
  }
}

TEST(Wide, DivideGivesQuotientAndRemainder) {
  for (const WideForm& form : kWideForms) {
    SCOPED_TRACE(form.name);
    using rt::wide::make;
    std::uint64_t rest = 0;
    // 2^64 = 3 * 0x5555555555555555 + 1.
    EXPECT_EQ(form.divide(make(1, 0), 3, rest), 0x5555555555555555u);
    EXPECT_EQ(rest, 1u);
    // The largest quotient: d * 2^64 - 1 = d * (2^64 - 1) + d - 1, where the
    // partial remainder outgrows 64 bits on every step.
    const std::uint64_t d = kTop | 5;
    EXPECT_EQ(form.divide(make(d - 1, kOnes), d, rest), kOnes);
    EXPECT_EQ(rest, d - 1);
    EXPECT_EQ(form.divide(make(0, 1000), 7, rest), 142u);
    EXPECT_EQ(rest, 6u);
  }
}

// The two forms against each other, and the product against the division
// that undoes it, on operands of every size: random bits cut to a random
// width, with the values next to the powers of two among them.
TEST(Wide, FormsAgreeOnGeneratedOperands) {
  std::mt19937_64 gen(128);
  auto operand = [&gen]() -> std::uint64_t {
    // Widths run from 0 to 64 inclusive, so an operand can be zero.
    const int width = static_cast<int>(gen() % 65);
    // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined; the same goes
    // for the all-ones case below.
    const std::uint64_t bits = width == 64 ? gen() : gen() & ((std::uint64_t{1} << width) - 1);
    // One draw in four is the top power of two of its width and one in four all ones, so width 8
    // gives 128 or 255. The other half keep their random bits.
    switch (gen() % 4) {
      case 0: return width == 0 ? 0 : std::uint64_t{1} << (width - 1);
      case 1: return width == 64 ? kOnes : (std::uint64_t{1} << width) - 1;
      default: return bits;
    }
  };
  for (int n = 0; n < 200000; ++n) {
    const std::uint64_t a = operand(), b = operand(), c = operand();
    const rt::wide::Wide p = kWideForms[0].multiply(a, b);
    // With only the portable form this compares it with itself; the division below, which must
    // give a and the added remainder back, is then the real check of the product.
    for (const WideForm& form : kWideForms) {
      ASSERT_EQ(form.multiply(a, b), p) << form.name << ' ' << a << " * " << b;
    }
    // The product with zero has been compared by now, and zero cannot be a divisor.
    if (b == 0) continue;
    // a * b + c % b is below b * 2^64, so the quotient fits.
    const std::uint64_t extra = c % b;
    const rt::wide::Wide dividend = rt::wide::add(p, rt::wide::make(0, extra));
    for (const WideForm& form : kWideForms) {
      std::uint64_t rest = 0;
      ASSERT_EQ(form.divide(dividend, b, rest), a) << form.name << ' ' << a << " * " << b << " + " << extra;
      ASSERT_EQ(rest, extra) << form.name;
    }
    // And a dividend of any high half below the divisor.
    const rt::wide::Wide any = rt::wide::make(a % b, c);
    std::uint64_t want_rest = 0;
    // No answer is known beforehand for this dividend, so the portable form supplies it and the
    // native one has to match.
    const std::uint64_t want = kWideForms[0].divide(any, b, want_rest);
    for (const WideForm& form : kWideForms) {
      std::uint64_t rest = 0;
      ASSERT_EQ(form.divide(any, b, rest), want) << form.name;
      ASSERT_EQ(rest, want_rest) << form.name;
    }
  }
}

TEST(Wide, AddSubtractAndShiftCarryBetweenTheHalves) {
  using namespace rt::wide;
  EXPECT_TRUE(same_wide(add(make(0, kOnes), make(0, 1)), 1, 0));
  // A sum past 2^128 wraps round to zero.
  EXPECT_TRUE(same_wide(add(make(kOnes, kOnes), make(0, 1)), 0, 0));
  EXPECT_TRUE(same_wide(subtract(make(1, 0), make(0, 1)), 0, kOnes));
  EXPECT_TRUE(same_wide(shift_left(make(0, 1), 127), kTop, 0));
  // A shift by exactly 64 moves one half into the other. Shifting a 64-bit half by that count is
  // undefined in C++, so this distance needs care in an implementation.
  EXPECT_TRUE(same_wide(shift_left(make(0, kOnes), 64), kOnes, 0));
  // The top four ones of the low half move up beside the 1, which has become 0x10: together 0x1F.
  EXPECT_TRUE(same_wide(shift_left(make(1, kOnes), 4), 0x1F, kOnes << 4));
  // 0xF1 loses its lowest digit to the other half, where that 1 lands on bit 60.
  EXPECT_TRUE(same_wide(shift_right(make(0xF1, 0), 4), 0xF, std::uint64_t{1} << 60));
  EXPECT_TRUE(same_wide(shift_right(make(kTop, 0), 127), 0, 1));
  EXPECT_EQ(leading_zeros(make(0, 1)), 127);
  EXPECT_EQ(leading_zeros(make(1, 0)), 63);
  // Zero has no set bit, and the count is then the whole width.
  EXPECT_EQ(leading_zeros(make(0, 0)), 128);
}

TEST(Wide, ShiftRightJamKeepsTheLostBitsInTheLowest) {
  using namespace rt::wide;
  EXPECT_TRUE(same_wide(shift_right_jam(make(0, 4), 2), 0, 1));   // exact
  EXPECT_TRUE(same_wide(shift_right_jam(make(0, 8), 2), 0, 2));   // exact
  // 9 shifted by 2 is 2 with a 1 lost, and the loss sets the lowest bit, giving 3. Rounding can
  // then still tell a value just above a tie from the tie.
  EXPECT_TRUE(same_wide(shift_right_jam(make(0, 9), 2), 0, 3));   // 2 and lost bits
  EXPECT_TRUE(same_wide(shift_right_jam(make(2, 1), 64), 0, 3));
  EXPECT_TRUE(same_wide(shift_right_jam(make(1, 0), 1), 0, kTop));
  EXPECT_TRUE(same_wide(shift_right_jam(make(0, 1), 127), 0, 1));
  EXPECT_TRUE(same_wide(shift_right_jam(make(kTop, 0), 127), 0, 1));
  // A distance past 128 is allowed: whatever was there is lost, so a nonzero value leaves 1 and
  // zero, in the next check, leaves 0.
  EXPECT_TRUE(same_wide(shift_right_jam(make(kTop, 0), 5000), 0, 1));
  EXPECT_TRUE(same_wide(shift_right_jam(make(0, 0), 5000), 0, 0));
  EXPECT_TRUE(same_wide(shift_right_jam(make(3, 3), 0), 3, 3));
}

// --------------------------------------------------------- the four operations

struct Case {
  Op op;
  // The result is matched bit for bit, so a row also fixes the sign of a zero and the payload of a
  // NaN.
  Extended a, b, want;
};

// Each row also runs on the x87 unit where there is one, which checks the
// expected bits themselves.
const Case kCases[] = {
    // Ties and carries in the last place, and bits far below it.
    {Op::add, kOne, pow2(-64), kOne},                                   // tie, even stays
    {Op::add, X(0x3FFF, kTop | 1), pow2(-64), X(0x3FFF, kTop | 2)},     // tie, odd goes up
    {Op::add, kOne, X(0x3FBF, kTop | 1), X(0x3FFF, kTop | 1)},          // just above the tie
    {Op::add, X(0x3FFF, kOnes), pow2(-64), pow2(1)},                    // carry out of the significand
    {Op::add, X(0x3FFF, 0xC000000000000001), kOne, X(0x4000, 0xA000000000000000)},  // tie after the carry
    {Op::add, kOne, pow2(-1000), kOne},
    {Op::subtract, kOne, pow2(-1000), kOne},
    {Op::subtract, kOne, pow2(-65), kOne},                              // tie below 1, even is 1
    {Op::subtract, kOne, X(0x3FBE, kTop | 1), X(0x3FFE, kOnes)},        // just past that tie
    {Op::subtract, X(0x3FFF, kTop | 2), X(0x3FBF, kTop | 1), X(0x3FFF, kTop | 1)},  // sticky borrow
    {Op::subtract, kOne, X(0x3FFE, kOnes), pow2(-64)},                  // all but one bit cancel
    {Op::subtract, X(0x4000, kTop), X(0x3FFF, kOnes), pow2(-63)},
    {Op::multiply, X(0x3FFF, 0x8000000080000000), X(0x3FFF, 0x8000000080000000), X(0x3FFF, 0x8000000100000000)},  // tie
    {Op::multiply, X(0x3FFF, 0x8000000080000000), X(0x3FFF, 0x800000007FFFFFFF), X(0x3FFF, 0x80000000FFFFFFFF)},  // sticky below the tie
    {Op::multiply, X(0x3FFF, kOnes), X(0x3FFF, kOnes), X(0x4000, kOnes - 1)},
    {Op::divide, kOne, kThree, X(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
    {Op::divide, pow2(1), kThree, X(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
    {Op::divide, kOne, X(0x3FFE, kOnes), X(0x3FFF, kTop | 1)},          // 1 + 2^-64 + 2^-128: above the tie
    {Op::divide, X(0x3FFF, kOnes), X(0x3FFF, kOnes - 1), X(0x3FFF, kTop | 1)},

    // The subnormal range: into it, inside it, out of it.
    {Op::multiply, kMinNormal, kHalf, X(0, 0x4000000000000000)},
    {Op::multiply, kMinNormal, X(0x3FFE, kOnes - 1), X(0, 0x7FFFFFFFFFFFFFFF)},  // the largest subnormal
    {Op::multiply, kMinNormal, X(0x3FFE, kOnes), kMinNormal},           // tie rounds up into the normals
    {Op::multiply, X(0, 3), kHalf, X(0, 2)},
    {Op::multiply, X(0, 5), kHalf, X(0, 2)},
    {Op::multiply, X(0, 7), kHalf, X(0, 4)},
    {Op::multiply, kMinSubnormal, kHalf, kZero},                        // tie to zero
    {Op::multiply, kMinSubnormal, X(0x3FFE, 0xC000000000000000), kMinSubnormal},
    {Op::multiply, kMinNormal, kMinNormal, kZero},
    {Op::multiply, X(0, kOnes >> 1), pow2(1), X(1, kOnes - 1)},         // subnormal operand, normal result
    {Op::add, kMinSubnormal, kMinSubnormal, X(0, 2)},
    {Op::add, X(0, 0x4000000000000000), X(0, 0x4000000000000000), kMinNormal},
    {Op::subtract, X(1, kTop | 1), kMinNormal, kMinSubnormal},
    {Op::subtract, kMinNormal, kMinSubnormal, X(0, kOnes >> 1)},
    {Op::divide, kMinNormal, kThree, X(0, 0x2AAAAAAAAAAAAAAB)},
    {Op::divide, kMinNormal, pow2(64), kZero},                          // half the smallest subnormal
    {Op::divide, kMinNormal, X(0x403E, kOnes), kMinSubnormal},          // a little more than half
    {Op::divide, kMinSubnormal, kMax, kZero},
    {Op::divide, X(0, 0x4000000000000000), kHalf, kMinNormal},

    // Past the largest finite value.
    {Op::add, kMax, kMax, kInf},
    {Op::add, kMax, X(0x7FBE, kTop), kInf},                             // half an ulp: tie, odd goes up
    {Op::add, kMax, X(0x7FBD, kTop), kMax},
    {Op::subtract, -kMax, kMax, -kInf},
    {Op::multiply, kMax, X(0x3FFF, kTop | 1), kInf},
    {Op::multiply, pow2(8192), pow2(8192), kInf},
    {Op::multiply, pow2(8191), pow2(8191), pow2(16382)},
    {Op::multiply, -kMax, pow2(1), -kInf},
    {Op::divide, kMax, X(0x3FFE, kOnes), kInf},                         // exactly 2^16384
    {Op::divide, kMax, kHalf, kInf},
    {Op::divide, kOne, kMinSubnormal, kInf},                            // 2^16445
    {Op::divide, pow2(16383), X(0x3FFE, kOnes), X(0x7FFE, kTop | 1)},

    // Signs of exact zeros.
    {Op::add, kOne, -kOne, kZero},
    {Op::add, -kOne, kOne, kZero},
    {Op::add, kNegZero, kNegZero, kNegZero},
    {Op::add, kNegZero, kZero, kZero},
    {Op::add, kZero, kNegZero, kZero},
    {Op::add, kNegZero, kMinSubnormal, kMinSubnormal},
    {Op::add, -kMinSubnormal, kZero, -kMinSubnormal},
    {Op::subtract, kZero, kZero, kZero},
    {Op::subtract, kNegZero, kZero, kNegZero},
    {Op::subtract, kNegZero, kNegZero, kZero},
    {Op::subtract, kZero, kNegZero, kZero},
    {Op::subtract, -kOne, -kOne, kZero},
    {Op::multiply, -kOne, kZero, kNegZero},
    {Op::multiply, kNegZero, kNegZero, kZero},
    {Op::multiply, -kMinSubnormal, kHalf, kNegZero},                    // underflow keeps the sign
    {Op::divide, kZero, -kThree, kNegZero},
    {Op::divide, kNegZero, -kThree, kZero},
    {Op::divide, -kMinSubnormal, kMax, kNegZero},

    // Infinities.
    {Op::add, kInf, kInf, kInf},
    {Op::add, -kInf, -kInf, -kInf},
    {Op::add, kInf, -kInf, kNaN},
    {Op::subtract, kInf, kInf, kNaN},
    {Op::subtract, kInf, -kInf, kInf},
    {Op::add, kInf, -kMax, kInf},
    {Op::subtract, kOne, kInf, -kInf},
    {Op::multiply, kZero, kInf, kNaN},
    {Op::multiply, -kInf, kNegZero, kNaN},
    {Op::multiply, kInf, -pow2(1), -kInf},
    {Op::multiply, kInf, kMinSubnormal, kInf},
    {Op::divide, kZero, kZero, kNaN},
    {Op::divide, kInf, -kInf, kNaN},
    {Op::divide, kOne, kZero, kInf},
    {Op::divide, -kOne, kZero, -kInf},
    {Op::divide, kOne, kNegZero, -kInf},
    {Op::divide, kMinSubnormal, kZero, kInf},
    {Op::divide, kInf, kZero, kInf},
    {Op::divide, kZero, kInf, kZero},
    {Op::divide, -kOne, kInf, kNegZero},
    {Op::divide, -kInf, pow2(1), -kInf},

    // NaN operands come back quiet; of two, the quiet one, else the larger
    // significand, else the positive one.
    {Op::add, kQuietA, kOne, kQuietA},
    {Op::add, kOne, kQuietBNeg, kQuietBNeg},
    {Op::add, kQuietA, kQuietBNeg, kQuietBNeg},
    {Op::multiply, kQuietBNeg, kQuietA, kQuietBNeg},
    {Op::add, kQuietA, kQuietANeg, kQuietA},
    {Op::subtract, kQuietANeg, kQuietA, kQuietA},
    {Op::divide, kQuietANeg, kQuietA, kQuietA},
    {Op::subtract, kOne, kQuietANeg, kQuietANeg},                       // subtraction leaves the NaN's sign
    {Op::add, kSignalling, kOne, X(0x7FFF, 0xC000000000000005)},
    {Op::add, kSignallingBig, kQuietA, kQuietA},
    {Op::add, kQuietA, kSignallingBig, kQuietA},
    {Op::add, kSignalling, kSignallingBig, X(0x7FFF, kOnes)},
    {Op::multiply, kQuietA, kZero, kQuietA},
    {Op::multiply, kInf, kQuietA, kQuietA},
    {Op::divide, kZero, kQuietA, kQuietA},
    {Op::divide, kQuietA, kZero, kQuietA},
    {Op::subtract, kInf, kQuietA, kQuietA},
    {Op::add, kNaN, kOne, kNaN},

    // Patterns the unit does not support are invalid operands; a
    // pseudo-denormal counts as its value.
    {Op::add, kUnnormal, kOne, kNaN},
    {Op::multiply, kPseudoInf, kOne, kNaN},
    {Op::add, kQuietA, kPseudoNaN, kNaN},
    {Op::divide, kOne, kUnnormal, kNaN},
    {Op::add, kPseudoDenormal, kZero, kMinNormal},
    {Op::multiply, kPseudoDenormal, kHalf, X(0, 0x4000000000000000)},
    {Op::add, kPseudoDenormal, kPseudoDenormal, X(2, kTop)},
};

::testing::AssertionResult computes(const Case& c, Extended got) {
  ::testing::AssertionResult same = same_bits(got, c.want);
  // same_bits knows only the two results, so the operands and the operation are added here, and
  // only to a failure message.
  if (!same) {
    same << " for " << ::testing::PrintToString(c.a) << ' ' << symbol(c.op) << ' ' << ::testing::PrintToString(c.b);
  }
  return same;
}

TEST(Extended, OperationsGiveTheExpectedBits) {
  // EXPECT lets the loop go on, so one run reports each wrong row.
  for (const Case& c : kCases) EXPECT_TRUE(computes(c, apply(c.op, c.a, c.b)));
}

TEST(Extended, TheX87UnitAgreesWithTheTable) {
  REQUIRE_HARDWARE();
  // A row that fails here but passes in the software test has a wrong expectation that the
  // software shares.
  for (const Case& c : kCases) EXPECT_TRUE(computes(c, hardware(c.op, c.a, c.b)));
}

TEST(Extended, MixesWithIntAndDouble) {
  const Extended x = 1.5;
  const Extended y = -2;
  // The int stands on the left, so this also checks that the left operand is converted.
  EXPECT_TRUE(same_bits(2 * x, kThree));
  EXPECT_TRUE(same_bits((y * y) * 3 + 4, pow2(4)));  // 16
  EXPECT_TRUE(same_bits(x - 0.5, kOne));
  EXPECT_TRUE(x > 1);
  EXPECT_TRUE(y == -2.0);
}

// ------------------------------------------------------------- comparisons

struct Ordering {
  Extended a, b;
  // A partial ordering is needed because NaNs and unsupported patterns are unordered, even against
  // themselves.
  std::partial_ordering want;
};

// Equal values need not have equal bits: -0 matches 0, and kPseudoDenormal matches kMinNormal.
const Ordering kOrderings[] = {
    {kOne, pow2(1), std::partial_ordering::less},
    {-kOne, -pow2(1), std::partial_ordering::greater},
    {-pow2(1), kOne, std::partial_ordering::less},
    {X(0x3FFF, kTop | 1), kOne, std::partial_ordering::greater},
    {kNegZero, kZero, std::partial_ordering::equivalent},
    {kMinSubnormal, kZero, std::partial_ordering::greater},
    {-kMinSubnormal, kNegZero, std::partial_ordering::less},
    {kMinNormal, X(0, kOnes >> 1), std::partial_ordering::greater},
    {kPseudoDenormal, kMinNormal, std::partial_ordering::equivalent},
    {kInf, kMax, std::partial_ordering::greater},
    {-kInf, -kMax, std::partial_ordering::less},
    {kInf, kInf, std::partial_ordering::equivalent},
    {-kInf, kInf, std::partial_ordering::less},
    {kNaN, kNaN, std::partial_ordering::unordered},
    {kQuietA, kOne, std::partial_ordering::unordered},
    {kZero, kSignalling, std::partial_ordering::unordered},
    {kUnnormal, kUnnormal, std::partial_ordering::unordered},
    {kPseudoInf, kOne, std::partial_ordering::unordered},
};

// For an unordered result all five comparisons with 0 are false, which gives 0, as the operators
// must for a NaN.
int relations_of(std::partial_ordering o) { return (o == 0) | (o < 0) << 1 | (o <= 0) << 2 | (o > 0) << 3 | (o >= 0) << 4; }

TEST(Extended, ComparesByValue) {
  for (const Ordering& o : kOrderings) {
    EXPECT_EQ(relations(o.a, o.b), relations_of(o.want)) << ::testing::PrintToString(o.a) << " vs "
                                                         << ::testing::PrintToString(o.b);
    // For an unordered pair != is true although relations() gives 0, so it cannot be worked out
    // from the other bits as "less or greater".
    EXPECT_EQ(o.a != o.b, o.want != 0);
  }
}

TEST(Extended, TheX87UnitComparesAlike) {
  REQUIRE_HARDWARE();
  for (const Ordering& o : kOrderings) {
    EXPECT_EQ(hardware_relations(o.a, o.b), relations_of(o.want)) << ::testing::PrintToString(o.a) << " vs "
                                                                  << ::testing::PrintToString(o.b);
  }
}

// ------------------------------------------------- predicates and constants

TEST(Extended, NamedValuesAndPredicates) {
  EXPECT_TRUE(same_bits(Extended::infinity(true), X(0xFFFF, kTop)));
  EXPECT_TRUE(same_bits(Extended::max_finite(true), X(0xFFFE, kOnes)));
  // The default NaN is negative; the invalid operations in kCases expect exactly these bits.
  EXPECT_TRUE(same_bits(kNaN, X(0xFFFF, 0xC000000000000000)));
  EXPECT_TRUE(same_bits(Extended(), kZero));
  EXPECT_TRUE(same_bits(-kZero, kNegZero));
  // Negation flips the sign bit of a NaN too and leaves its payload alone.
  EXPECT_TRUE(same_bits(-kQuietA, kQuietANeg));

  struct Predicates {
    Extended x;
    // The nan flag is also expected for unsupported patterns such as kUnnormal and kPseudoInf,
    // while kPseudoDenormal is an ordinary number. The sign is reported for zeros and NaNs as
    // well.
    bool nan, inf, zero, sign;
  };
  const Predicates cases[] = {
      {kZero, false, false, true, false},          {kNegZero, false, false, true, true},
      {kMinSubnormal, false, false, false, false}, {-kMax, false, false, false, true},
      {-kInf, false, true, false, true},           {kNaN, true, false, false, true},
      {kSignalling, true, false, false, false},    {kUnnormal, true, false, false, false},
      {kPseudoInf, true, false, false, false},     {kPseudoDenormal, false, false, false, false},
  };
  for (const Predicates& c : cases) {
    EXPECT_EQ(c.x.is_nan(), c.nan) << ::testing::PrintToString(c.x);
    EXPECT_EQ(c.x.is_inf(), c.inf) << ::testing::PrintToString(c.x);
    EXPECT_EQ(c.x.is_zero(), c.zero) << ::testing::PrintToString(c.x);
    EXPECT_EQ(c.x.sign_bit(), c.sign) << ::testing::PrintToString(c.x);
  }
}

// ------------------------------------------------------------- conversions

struct FromDouble {
  // Raw bits, since a decimal literal could not give a NaN's payload.
  std::uint64_t bits;
  Extended want;
};

// A normal double's exponent field grows by 16383 - 1023 = 0x3C00, its fraction moves up 11 places
// and the implied bit becomes kTop. For 1.2, 3FF becomes 3FFF and 3333333333333 becomes
// 9999999999999800. Subnormal doubles turn into normal values: 2^-1074 has the field 16383 - 1074
// = 0x3BCD.
const FromDouble kFromDoubles[] = {
    {0x0000000000000000, kZero},
    {0x8000000000000000, kNegZero},
    {0x3FF0000000000000, kOne},
    {0x3FF3333333333333, X(0x3FFF, 0x9999999999999800)},  // 1.2
    {0xC004000000000000, X(0xC000, 0xA000000000000000)},  // -2.5
    {0x0010000000000000, X(0x3C01, kTop)},                // the smallest normal double
    {0x0000000000000001, X(0x3BCD, kTop)},                // the smallest subnormal double
    {0x800FFFFFFFFFFFFF, X(0xBC00, 0xFFFFFFFFFFFFF000)},  // the largest subnormal, negative
    {0x7FEFFFFFFFFFFFFF, X(0x43FE, 0xFFFFFFFFFFFFF800)},
    {0x7FF0000000000000, kInf},
    {0xFFF0000000000000, -kInf},
    {0x7FF0000000000001, X(0x7FFF, 0xC000000000000800)},  // signalling becomes quiet
    {0xFFF8000000000123, X(0xFFFF, 0xC000000000091800)},
};

TEST(Extended, FromDoubleIsExact) {
  for (const FromDouble& c : kFromDoubles) {
    EXPECT_TRUE(same_bits(Extended(std::bit_cast<double>(c.bits)), c.want)) << std::hex << c.bits;
  }
}

TEST(Extended, TheX87UnitLoadsDoublesAlike) {
  REQUIRE_HARDWARE();
  for (const FromDouble& c : kFromDoubles) {
    EXPECT_TRUE(same_bits(hardware_from_double(std::bit_cast<double>(c.bits)), c.want)) << std::hex << c.bits;
  }
}

TEST(Extended, FromIntIsExact) {
  EXPECT_TRUE(same_bits(Extended(0), kZero));
  EXPECT_TRUE(same_bits(Extended(1), kOne));
  EXPECT_TRUE(same_bits(Extended(-1), -kOne));
  EXPECT_TRUE(same_bits(Extended(3), kThree));
  // 2^31 - 1 is 31 ones below 2^31: they fill the top of the significand, and the field is 16383 +
  // 30 = 0x401D.
  EXPECT_TRUE(same_bits(Extended(INT_MAX), X(0x401D, 0xFFFFFFFE00000000)));
  // The magnitude 2^31 does not fit an int, so a conversion that negates in int would overflow
  // here.
  EXPECT_TRUE(same_bits(Extended(INT_MIN), X(0xC01E, kTop)));
}

struct ToDouble {
  Extended x;
  std::uint64_t want;
  // A fault is expected for a NaN and for a finite value that rounds to infinity. An infinity
  // passes through without one, and so does a value that underflows to zero.
  Fault fault;
};

// In double's normal range the low 11 of the 64 significand bits go, so 0x400 is the tie and 0x800
// the last bit kept. kTop | 0x400 drops back to 1, while kTop | 0xC00 has an odd last bit and
// rises to kTop | 0x1000, which is 2 in the double's last place.
const ToDouble kToDoubles[] = {
    {X(0x3FFF, 0x9999999999999800), 0x3FF3333333333333, Fault::none},
    {X(0x3FFF, kTop | 0x400), 0x3FF0000000000000, Fault::none},  // tie, even stays
    {X(0x3FFF, kTop | 0xC00), 0x3FF0000000000002, Fault::none},  // tie, odd goes up
    {X(0x3FFF, kTop | 0x401), 0x3FF0000000000001, Fault::none},  // just above the tie
    {X(0x3FFF, kTop | 0x3FF), 0x3FF0000000000000, Fault::none},  // just below it
    {X(0x3FFF, kOnes), 0x4000000000000000, Fault::none},         // carry out of the significand
    {X(0x3FFF, 0xC000000000000000), 0x3FF8000000000000, Fault::none},
    {X(0xBFFF, 0xC000000000000000), 0xBFF8000000000000, Fault::none},
    // Double subnormals.
    {X(0x3BCC, kTop), 0x0000000000000000, Fault::none},          // half the smallest: tie to zero
    {X(0xBBCC, kTop), 0x8000000000000000, Fault::none},
    {X(0x3BCC, kTop | 1), 0x0000000000000001, Fault::none},
    {X(0x3BCD, 0xC000000000000000), 0x0000000000000002, Fault::none},  // 1.5 of the smallest
    {X(0x3BCE, 0xA000000000000000), 0x0000000000000002, Fault::none},  // 2.5 of the smallest
    {X(0x3C00, 0xFFFFFFFFFFFFF800), 0x0010000000000000, Fault::none},  // tie up into the normals
    {X(0x3C00, 0xFFFFFFFFFFFFF7FF), 0x000FFFFFFFFFFFFF, Fault::none},
    {X(0x3C00, 0xFFFFFFFFFFFFF000), 0x000FFFFFFFFFFFFF, Fault::none},
    {kMinSubnormal, 0x0000000000000000, Fault::none},
    {-kMinNormal, 0x8000000000000000, Fault::none},
    {X(0x8C17, 0x9C3D73864F3805C0), 0x8000000000000000, Fault::none},  // -1e-4000
    {kNegZero, 0x8000000000000000, Fault::none},
    // The largest double and beyond: 0x1.fffffffffffff8p1023 is the tie
    // between it and 2^1024, and the odd significand rounds up.
    {X(0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF, Fault::none},
    {X(0xC3FE, 0xFFFFFFFFFFFFFBFF), 0xFFEFFFFFFFFFFFFF, Fault::none},
    {X(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000, Fault::overflow},
    {X(0xC3FE, 0xFFFFFFFFFFFFFC00), 0xFFF0000000000000, Fault::overflow},
    {X(0x43FF, kTop), 0x7FF0000000000000, Fault::overflow},
    {kMax, 0x7FF0000000000000, Fault::overflow},
    {-kMax, 0xFFF0000000000000, Fault::overflow},
    {X(0x73E6, 0xD1BA8323FE558C61), 0x7FF0000000000000, Fault::overflow},  // 1e4000
    {kInf, 0x7FF0000000000000, Fault::none},
    {-kInf, 0xFFF0000000000000, Fault::none},
    // Not-a-numbers, stored as the unit stores them.
    {kQuietA, 0x7FF8000000000000, Fault::invalid_operation},
    {kNaN, 0xFFF8000000000000, Fault::invalid_operation},
    {X(0x7FFF, 0xC000000000000800), 0x7FF8000000000001, Fault::invalid_operation},
    {kSignalling, 0x7FF8000000000000, Fault::invalid_operation},
    {kUnnormal, 0xFFF8000000000000, Fault::invalid_operation},
};

TEST(Extended, RoundToDouble) {
  for (const ToDouble& c : kToDoubles) {
    // The value is checked even where a fault is reported: it must be what the unit would store.
    const rt::Result<double> r = rt::round_to_double(c.x);
    EXPECT_EQ(bits_of(r.value), c.want) << ::testing::PrintToString(c.x);
    EXPECT_EQ(r.fault, c.fault) << ::testing::PrintToString(c.x);
  }
}

// The unit rounds the same; it stores an overflow as the infinity.
TEST(Extended, TheX87UnitRoundsToDoubleAlike) {
  REQUIRE_HARDWARE();
  for (const ToDouble& c : kToDoubles) EXPECT_EQ(hardware_to_double(c.x), c.want) << ::testing::PrintToString(c.x);
}

// ------------------------------------------------ random, against the unit

// Operands that reach the rounding cases: exponents near the ends of the
// range and near each other, significands with long runs of zeros (exact
// results and ties) or ones (carries), and now and then a zero, an
// infinity or a NaN.
class Operands {
 public:
  // The methods share one generator, so an added or removed draw changes every case after it under
  // the same seed.
  explicit Operands(std::uint64_t seed) : gen_(seed) {}

  std::uint64_t bits() { return gen_(); }
  // n must be positive: the result is a remainder by n, from 0 to n - 1.
  int below(int n) { return static_cast<int>(gen_() % static_cast<std::uint64_t>(n)); }
  // Both ends are included.
  int between(int low, int high) { return low + below(high - low + 1); }

  std::uint64_t significand() {
    const std::uint64_t s = bits();
    switch (below(4)) {
      case 0: return s & (kOnes << below(64));          // trailing zeros
      // Two shifts give a total of 1 to 64, which a single shift could not do without being
      // undefined at 64. The result is 63 down to no trailing ones.
      case 1: return s | (kOnes >> below(64) >> 1);     // trailing ones
      // Keeps bits 56 to 63 and 0 to 5.
      case 2: return s & (kOnes << 56 | kOnes >> 58);   // a few bits at both ends
      default: return s;
    }
  }

  // An exponent field: anywhere, near the bottom, near the bias, near
  // the top.
  int field() {
    switch (below(4)) {
      case 0: return below(0x8000);
      case 1: return between(0, 80);
      // Seventy either way is a little more than the 64 bits of a significand.
      case 2: return between(16383 - 70, 16383 + 70);
      default: return between(0x7FFF - 80, 0x7FFF);
    }
  }

  // A canonical pattern with this exponent field (clamped into the range);
  // an infinity or a quiet or signalling NaN at 0x7FFF, a subnormal or a
  // zero at 0.
  Extended with_field(int field) {
    // partner() computes fields that may fall outside the range, and they must not spill into the
    // sign bit.
    field = std::clamp(field, 0, 0x7FFF);
    const std::uint64_t sign = bits() & 0x8000;
    std::uint64_t sig = significand();
    // At field 0 this makes a zero. At an ordinary exponent the integer bit is set again below,
    // leaving a power of two.
    if (below(40) == 0) sig = 0;
    if (field == 0) {
      // Without this the pattern could be a pseudo-denormal.
      sig &= ~kTop;
    } else if (field == 0x7FFF) {
      // The lower bound of 1 keeps the NaN branch from producing an infinity. Bit 62 is random
      // there, so quiet and signalling NaNs both occur.
      sig = below(2) == 0 ? kTop : kTop | std::max<std::uint64_t>(bits() >> 1, 1);
    } else {
      sig |= kTop;
    }
    return X(static_cast<std::uint16_t>(sign | static_cast<std::uint64_t>(field)), sig);
  }

  Extended any() { return with_field(field()); }

  // a's neighbourhood: the same exponent field, some low significand
  // bits changed or none, either sign.
  Extended near(Extended a) {
    // The mask covers at most the low 63 bits, so the integer bit stays as it is. Subtracting such
    // neighbours cancels many leading bits.
    return X(static_cast<std::uint16_t>(a.sign_exponent() ^ (bits() & 0x8000)),
             a.significand() ^ (bits() & (kOnes >> below(64) >> 1)));
  }

  // b for a, so that a op b lands near the ends of the range, or cancels.
  Extended partner(Op op, Extended a) {
    const int fa = a.sign_exponent() & 0x7FFF;
    if (op == Op::add || op == Op::subtract) {
      switch (below(5)) {
        case 0: return any();
        // An operand at the very bottom of the range, whatever a is.
        case 1: return with_field(between(0, 3));
        // The distance runs from none to more than a whole significand, so the smaller operand is
        // aligned, partly lost or entirely shifted out.
        case 2: return with_field(fa + between(-70, 70));
        case 3: return near(a);
        default: {
          // About half an ulp of a, with a trace in bits far below that
          // only the sticky bit carries.
          const std::uint64_t sign = bits() & 0x8000;
          // A field 64 below a's is worth half an ulp of a. The minimum of 1 is needed because the
          // integer bit is set next, and field 0 would make a pseudo-denormal.
          const int field = std::max(fa - between(63, 66), 1);
          // The mask leaves 24 down to 1 low bits. When they come out zero and the field is 64
          // below, b is an exact tie.
          return X(static_cast<std::uint16_t>(sign | static_cast<std::uint64_t>(field)),
                   kTop | (bits() & (kOnes >> between(40, 63))));
        }
      }
    }
    int target;  // the result's exponent field, about
    switch (below(4)) {
      case 0: return any();
      // Negative targets reach below the subnormals, which go 63 places down, so results that
      // round to zero occur too.
      case 1: target = between(-70, 3); break;
      case 2: target = between(0x7FFF - 3, 0x7FFF + 2); break;
      default: target = between(16383 - 70, 16383 + 70); break;
    }
    // A product's field is about fa + fb - 16383 and a quotient's fa - fb + 16383; each is solved
    // for fb. With fa = 16384 and a target of 16383, multiplying needs 16382 (2 * 0.5) and
    // dividing 16384 (2 / 2).
    return with_field(op == Op::multiply ? target - fa + 16383 : fa - target + 16383);
  }

 private:
  std::mt19937_64 gen_;
};

TEST(Extended, RandomOperationsMatchTheX87Unit) {
  REQUIRE_HARDWARE();
  Operands operands(20241222);
  int failures = 0;
  // Ten failures end the loop, so a broken operation does not print hundreds of thousands of
  // messages.
  for (int i = 0; i < 400000 && failures < 10; ++i) {
    // The operations take turns, 100000 cases each.
    const Op op = static_cast<Op>(i % 4);
    const Extended a = operands.any();
    const Extended b = operands.partner(op, a);
    // The unit's result takes the place of a table's expected value, so computes() can report the
    // operands here too.
    const Case c{op, a, b, hardware(op, a, b)};
    const ::testing::AssertionResult same = computes(c, apply(op, a, b));
    if (!same) ++failures;
    EXPECT_TRUE(same);
  }
}

TEST(Extended, RandomComparisonsMatchTheX87Unit) {
  REQUIRE_HARDWARE();
  Operands operands(7);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < 10; ++i) {
    const Extended a = operands.any();
    Extended b = operands.partner(Op::add, a);
    // Independent operands are seldom equal, so three cases in four force it: the same bits, the
    // opposite sign, or a difference in the last bit alone. That last change turns a zero into the
    // smallest subnormal and an infinity into a signalling NaN.
    switch (operands.below(4)) {
      case 0: b = a; break;
      case 1: b = -a; break;
      case 2: b = X(a.sign_exponent(), a.significand() ^ 1); break;
      default: break;
    }
    const int want = hardware_relations(a, b);
    if (relations(a, b) != want) ++failures;
    EXPECT_EQ(relations(a, b), want) << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
  }
}

TEST(Extended, RandomRoundingToDoubleMatchesTheX87Unit) {
  REQUIRE_HARDWARE();
  Operands operands(1023);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < 10; ++i) {
    int field;
    switch (operands.below(4)) {
      // Below 2^-1075, half the smallest subnormal double, everything rounds to zero; the range
      // goes past that and up into the normal doubles.
      case 0: field = operands.between(16383 - 1022 - 70, 16383 - 1022 + 3); break;  // double subnormals
      // Exponent 1023 overflows only when rounding carries, and 1024 upwards whenever the value is
      // finite.
      case 1: field = operands.between(16383 + 1021, 16383 + 1026); break;          // the overflow boundary
      case 2: field = operands.between(16383 - 1100, 16383 + 1100); break;
      default: field = operands.field(); break;
    }
    const Extended x = operands.with_field(field);
    const rt::Result<double> r = rt::round_to_double(x);
    const std::uint64_t want = hardware_to_double(x);
    // Shifting left by one drops the sign, so one comparison recognises both infinities.
    const bool infinite = (want << 1) == (std::uint64_t{0x7FF} << 53);
    // The unit's stored value does not say whether there was a fault, so it is derived: a NaN is
    // invalid, and an infinity that did not start as one is an overflow.
    const Fault fault = x.is_nan()                    ? Fault::invalid_operation
                        : infinite && !x.is_inf()     ? Fault::overflow
                                                      : Fault::none;
    const bool same = bits_of(r.value) == want && r.fault == fault;
    if (!same) ++failures;
    EXPECT_TRUE(same) << ::testing::PrintToString(x) << std::hex << ": " << bits_of(r.value) << " not " << want;
  }
}

TEST(Extended, RandomDoublesLoadAsOnTheX87Unit) {
  REQUIRE_HARDWARE();
  Operands operands(52);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < 10; ++i) {
    std::uint64_t bits = operands.bits();
    switch (operands.below(4)) {
      // The mask clears the 11 exponent bits and keeps the sign and the fraction.
      case 0: bits &= 0x800FFFFFFFFFFFFF; break;  // subnormal or zero
      case 1: bits |= 0x7FF0000000000000; break;  // infinity or NaN
      // Clears up to 52 low bits, the whole fraction at most, to give short significands and
      // powers of two.
      case 2: bits &= kOnes << operands.below(53); break;
      default: break;
    }
    const double d = std::bit_cast<double>(bits);
    const Extended want = hardware_from_double(d);
    const ::testing::AssertionResult same = same_bits(Extended(d), want);
    if (!same) ++failures;
    EXPECT_TRUE(same) << std::hex << bits;
  }
}

}  // namespace
