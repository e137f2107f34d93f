/*
 * Checks number formatting and the fixed-width runtime error report as text. Small helpers let
 * each formatter fill a stack buffer and turn the result into a string, which the tests compare
 * with literals or with snprintf's output.
 */
#include "common/format.hpp"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::string integer(std::int32_t v) {
  char buf[rt::kIntegerChars];
  // The formatter's return value bounds the string, so no terminating zero is relied on, and the
  // characters are copied out before buf goes away.
  return {buf, rt::format_integer(buf, v)};
}

std::string unsigned_integer(std::uint32_t v) {
  char buf[rt::kIntegerChars];
  return {buf, rt::format_unsigned(buf, v)};
}

std::string report(int code, std::uint32_t address) {
  char buf[rt::kReportChars];
  return {buf, rt::format_runtime_error(buf, code, address)};
}

TEST(FormatInteger, Extremes) {
  EXPECT_EQ(integer(0), "0");
  EXPECT_EQ(integer(-1), "-1");
  EXPECT_EQ(integer(10), "10");
  EXPECT_EQ(integer(INT32_MAX), "2147483647");
  EXPECT_EQ(integer(INT32_MIN), "-2147483648");
  EXPECT_EQ(unsigned_integer(0), "0");
  EXPECT_EQ(unsigned_integer(4294967295u), "4294967295");
  EXPECT_EQ(unsigned_integer(2147483648u), "2147483648");
}

TEST(FormatInteger, AgreesWithPrintf) {
  std::mt19937 gen(7);
  for (int i = 0; i < 100000; ++i) {
    // The same 32 bits are read both ways: 0xFFFFFFFF must print as -1 and as 4294967295.
    const std::uint32_t bits = gen();
    char ref[16];
    std::snprintf(ref, sizeof ref, "%d", static_cast<std::int32_t>(bits));
    ASSERT_EQ(integer(static_cast<std::int32_t>(bits)), ref);
    std::snprintf(ref, sizeof ref, "%u", bits);
    ASSERT_EQ(unsigned_integer(bits), ref);
  }
}

TEST(RuntimeErrorReport, CodeEndsAtSeventeenthCharacter) {
  EXPECT_EQ(report(9, 0x0040A1B2u), "Runtime error   9 at 0040A1B2\r\n");
  EXPECT_EQ(report(28, 0xDEADBEEFu), "Runtime error  28 at DEADBEEF\r\n");
  EXPECT_EQ(report(106, 0x12u), "Runtime error 106 at 00000012\r\n");
  EXPECT_EQ(report(255, 0xFFFFFFFFu), "Runtime error 255 at FFFFFFFF\r\n");
  // The 14-character prefix puts the code at indices 14 to 16; " at " follows, then the address at
  // 21 to 28, and CR LF brings the size to 31.
  const std::string r = report(205, 0xABCDEF01u);
  EXPECT_EQ(r[16], '5');
  EXPECT_EQ(r[28], '1');
  EXPECT_EQ(r.size(), 31u);
}

}  // namespace
