#include "common/checked_real.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>

#include "support/fd.hpp"

namespace {

using rt::Extended;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The steps of the arithmetic end the run with the fault's code where a
// fault arises (the report goes to a standard output of its own), and give
// the value where none does. How a value rounds to a double is
// round_to_double's, tested with the type.
template <class Step>
void quietly(Step step) {
  const int null = ::open("/dev/null", O_WRONLY);
  const support::Redirect stdout_to(1, null);
  step();
}

TEST(ExtendedSteps, FaultsEndTheRun) {
  EXPECT_EQ(rt::to_double(0.5), 0.5);
  EXPECT_EQ(rt::to_double(Extended::infinity()), kInf);
  EXPECT_EQ(rt::to_double(Extended::infinity(true)), -kInf);
  EXPECT_TRUE(rt::divide(1, 4) == 0.25);
  const Extended negative_zero = rt::divide(0, -1);
  EXPECT_TRUE(negative_zero.is_zero() && negative_zero.sign_bit());
  EXPECT_TRUE(rt::divide(Extended::infinity(), 0.5).is_inf());
  EXPECT_TRUE(rt::divide(0, Extended::infinity()).is_zero());
  // 1e4000, beyond every double.
  EXPECT_EXIT(quietly([] { rt::to_double(Extended::from_bits(0x73E6, 0xD1BA8323FE558C61)); }),
              ::testing::ExitedWithCode(205), "");
  EXPECT_EXIT(quietly([] { rt::to_double(-Extended::max_finite()); }), ::testing::ExitedWithCode(205), "");
  EXPECT_EXIT(quietly([] { rt::to_double(Extended::quiet_nan()); }), ::testing::ExitedWithCode(207), "");
  EXPECT_EXIT(quietly([] { rt::to_double(Extended::infinity() - Extended::infinity()); }),
              ::testing::ExitedWithCode(207), "");
  EXPECT_EXIT(quietly([] { rt::divide(1, 0); }), ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT(quietly([] { rt::divide(0, -0.0); }), ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT(quietly([] { rt::divide(Extended::quiet_nan(), 0); }), ::testing::ExitedWithCode(200), "");
}

}  // namespace
