#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"
#include "tests/support/scripted.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;

const std::string kCaption = "Naimenshij pologitelnij element massiva raven ";

std::string minpositive() { return program("minpositive"); }

struct Drawn {
  const char* what;
  std::vector<int> draws;  // the list starts over when it runs out
  const char* printed;     // after the caption
};

void PrintTo(const Drawn& c, std::ostream* os) { *os << c.what; }

// Forty draws of 1000 (the element 0) with `value` at position `at` (from 1).
std::vector<int> zeros_with(int at, int value, std::size_t size = 40) {
  std::vector<int> draws(size, 1000);
  draws[at - 1] = value;
  return draws;
}

class MinpositiveScripted : public ::testing::TestWithParam<Drawn> {};

TEST_P(MinpositiveScripted, PrintsTheSmallestPositive) {
  const Drawn& c = GetParam();
  const Finished f = testsupport::run_scripted("minpositive", c.draws);
  EXPECT_EQ(f.out, kCaption + c.printed + "\r\n");
  EXPECT_EQ(f.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MinpositiveScripted,
    ::testing::Values(
        Drawn{"every element 1000", {0}, "1000"}, Drawn{"every element 1", {999}, "1"},
        Drawn{"every element 0", {1000}, "2147483647"}, Drawn{"every element -999", {1999}, "2147483647"},
        Drawn{"non-positive elements only", {1000, 1500, 1999, 1001}, "2147483647"},
        Drawn{"1000 the only positive, first", zeros_with(1, 0), "1000"},
        Drawn{"1000 the only positive, last", zeros_with(40, 0), "1000"},
        Drawn{"1 at the last position", zeros_with(40, 999, 40), "1"},
        // The forty-first draw is never taken.
        Drawn{"1 in a forty-first draw", zeros_with(41, 999, 41), "2147483647"},
        Drawn{"a smaller value later", {990, 995, 999, 998, 1000}, "1"},
        Drawn{"ties and negatives", {1993, 995, 995, 1400, 996}, "4"},
        Drawn{"a larger value later", {998, 500, 0, 1999}, "2"}));

// On a terminal every write statement reaches the screen as it ends: the
// generator's marks show the seeding first, then forty draws below 2000.
TEST(MinpositiveMarks, SeedsThenDrawsForty) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  const Finished f = testsupport::marked_terminal_run("minpositive", 990);
  std::string marks = "<seed>";
  for (int k = 0; k < 40; ++k) marks += "<2000>";
  EXPECT_EQ(f.out, marks + kCaption + "10\r\n");
  EXPECT_EQ(f.status, 0);
}

// The number of a real run: 1 to 1000 (2147483647 has a chance of 2^-40).
int printed_number(const std::string& out) {
  if (!out.starts_with(kCaption) || !out.ends_with("\r\n")) return -1;
  const std::string digits = out.substr(kCaption.size(), out.size() - kCaption.size() - 2);
  if (digits.empty() || digits.size() > 4 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(digits);
}

TEST(Minpositive, RealRunsPrintOneLineWithTheirOwnValue) {
  std::set<int> values;
  for (int run_number = 0; run_number < 10; ++run_number) {
    const Finished f = run(minpositive(), "");
    EXPECT_EQ(f.status, 0);
    const int v = printed_number(f.out);
    EXPECT_GE(v, 1) << testsupport::shown(f.out);
    EXPECT_LE(v, 1000);
    values.insert(v);
  }
  // The value is near 50 on most runs, so repeats happen; ten equal in a row do not.
  EXPECT_GT(values.size(), 1U);
}

TEST(Minpositive, OnATerminalAndToAFile) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(minpositive());
  const Finished on_terminal = t.finish();
  EXPECT_EQ(on_terminal.status, 0);
  EXPECT_GE(printed_number(on_terminal.out), 1) << testsupport::shown(on_terminal.out);
  const Finished to_file = run(minpositive(), "", Launch{.sink = Sink::File});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_GE(printed_number(to_file.out), 1) << testsupport::shown(to_file.out);
}

}  // namespace
