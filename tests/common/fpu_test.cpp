/*
 * Tests narrowing from long double to double and the arithmetic steps built on faults. Rounding is
 * checked through the returned value and fault together, while the steps that end the process are
 * run as exit tests, where the exit status carries the code.
 */
#include "common/fpu.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <string>

#include "tests/support/fd.hpp"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RoundToDouble, RoundsToNearestAndCatchesOverflow) {
  // Midway between DBL_MAX and 2^1024. The tie would go to the even neighbour, 2^1024, so this is
  // the smallest magnitude that overflows.
  constexpr long double kHalfway = 0x1.fffffffffffff8p+1023L;  // (2^54-1)*2^970
  struct Case {
    long double x;
    double stored;
    int code;
  };
  // 1 + 2^-53 is a tie and goes down to 1, but a further 2^-63 tips it up to 1 + 2^-52. Infinite
  // input gives code 0, since only a finite value can overflow.
  const Case cases[] = {
      {1.5L, 1.5, 0},
      {0x1.00000000000008p0L, 1.0, 0},  // tie, to even
      {0x1.00000000000018p0L, 0x1.0000000000002p0, 0},  // tie, to even
      {0x1.0000000000000802p0L, 0x1.0000000000001p0, 0},
      {0x1.8p-1074L, 0x1p-1073, 0},  // subnormal tie, to even
      {0x1p-1075L, 0.0, 0},
      {0x1.0000000000000002p-1075L, 0x1p-1074, 0},
      {-1e-4000L, -0.0, 0},
      {std::nextafter(kHalfway, 0.0L), DBL_MAX, 0},
      {-std::nextafter(kHalfway, 0.0L), -DBL_MAX, 0},
      {kHalfway, kInf, 205},
      {-kHalfway, -kInf, 205},
      {1e4000L, kInf, 205},
      {-LDBL_MAX, -kInf, 205},
      {std::numeric_limits<long double>::infinity(), kInf, 0},
      {-std::numeric_limits<long double>::infinity(), -kInf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << c.x);
    const rt::Result<double> r = rt::round_to_double(c.x);
    EXPECT_EQ(rt::code_of(r.fault), c.code);
    EXPECT_EQ(r.value, c.stored);
    // -0.0 compares equal to 0.0, so the sign needs its own check.
    EXPECT_EQ(std::signbit(r.value), std::signbit(c.stored));
  }
}

TEST(RoundToDouble, NotANumberIsAnInvalidOperation) {
  const rt::Result<double> r = rt::round_to_double(std::numeric_limits<long double>::quiet_NaN());
  EXPECT_EQ(r.fault, rt::Fault::invalid_operation);
  EXPECT_TRUE(std::isnan(r.value));
}

// The steps of the arithmetic end the run with the fault's code where a
// fault arises (the report goes to a standard output of its own), and give
// the value where none does.
template <class Step>
void quietly(Step step) {
  // EXPECT_EXIT runs this in a child process, so the parent's standard output is unaffected. If
  // step returns, the exit test fails.
  const int null = ::open("/dev/null", O_WRONLY);
  const testsupport::Redirect stdout_to(1, null);
  step();
}

TEST(ExtendedSteps, FaultsEndTheRun) {
  EXPECT_EQ(rt::to_double(0.5L), 0.5);
  EXPECT_EQ(rt::to_double(std::numeric_limits<long double>::infinity()), kInf);
  EXPECT_EQ(rt::divide(1.0L, 4.0L), 0.25L);
  EXPECT_EQ(rt::divide(0.0L, -1.0L), 0.0L);
  EXPECT_EXIT(quietly([] { rt::to_double(1e4000L); }), ::testing::ExitedWithCode(205), "");
  EXPECT_EXIT(quietly([] { rt::to_double(-std::numeric_limits<long double>::quiet_NaN()); }),
              ::testing::ExitedWithCode(207), "");
  EXPECT_EXIT(quietly([] { rt::divide(1.0L, 0.0L); }), ::testing::ExitedWithCode(200), "");
  // Zero over zero must give 200, as any zero divisor here does, and not the 207 that a NaN gives
  // above.
  EXPECT_EXIT(quietly([] { rt::divide(0.0L, -0.0L); }), ::testing::ExitedWithCode(200), "");
}

}  // namespace
