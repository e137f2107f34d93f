#include <gtest/gtest.h>

#include <string>

#include "tests/support/codes.hpp"
#include "tests/support/dialogue_case.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::Finished;
using testsupport::is_report;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;
using testsupport::Source;

const std::string kPrompts = "Vvedite S: Vvedite T: ";

std::string ratiosum() { return program("ratiosum"); }

// A row: the answers, and what is printed after "Resultat raven ".
using testsupport::Case;

class RatiosumResult : public ::testing::TestWithParam<Case> {};

TEST_P(RatiosumResult, PrintsSixDecimals) {
  const Case& c = GetParam();
  testsupport::expect_dialogue(ratiosum(), c.input, kPrompts + "Resultat raven " + c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RatiosumResult,
    ::testing::Values(Case{"1\n1\n", "0.225092"}, Case{"2\n3\n", "0.309331"}, Case{"-1\n0\n", "-0.145477"},
                      Case{"100\n-0.01\n", "-0.346010"}, Case{"-3\n7\n", "1.646532"}, Case{"0\n0\n", "0.064706"},
                      Case{"", "0.064706"}, Case{".\n.\n", "0.064706"}, Case{"-.\n+.\n", "0.064706"},
                      Case{"-2.5e-1\n4\n", "0.916712"}, Case{"1e300\n1\n", "0.212121"},
                      // Answers spread over lines and blanks, CR LF, words after the answer.
                      Case{"2 3\n3\n", "0.309331"},
                      // A word holds at most 64 characters; the rest goes with the line.
                      Case{"2.00000000000000000000000000000000000000000000000000000000000000" "1e5\n3\n", "0.309331", "a word of 67 characters"}, Case{"\n\n   \t2\r\n\r\n  3   junk\r\n", "0.309331"},
                      // Input that ends early: the missing answers read as 0.
                      Case{"0\n", "0.064706"}, Case{"0", "0.064706"}, Case{"\x1a", "0.064706"},
                      Case{"0\x1a" "5\n7\n", "0.064706"}, Case{"\n\n\n", "0.064706"}));

struct Failure {
  const char* input;
  const char* before;  // what is written before the report
  int code;
  const char* name = nullptr;  // for answers too long for a test's name
};

void PrintTo(const Failure& c, std::ostream* os) {
  if (c.name != nullptr) {
    *os << c.name << ' ' << c.code;
  } else {
    *os << '"' << testsupport::shown(c.input) << "\" " << c.code;
  }
}

class RatiosumFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(RatiosumFailure, ReportsAndExitsWithTheCode) {
  const Failure& c = GetParam();
  testsupport::expect_report(ratiosum(), c.input, c.before, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RatiosumFailure,
    ::testing::Values(Failure{"1,5\n2\n", "Vvedite S: ", 106}, Failure{"2\nabc\n", "Vvedite S: Vvedite T: ", 106},
                      Failure{"+\n", "Vvedite S: ", 106}, Failure{"0x10\n", "Vvedite S: ", 106},
                      Failure{"inf\n", "Vvedite S: ", 106}, Failure{"1e\n", "Vvedite S: ", 106},
                      Failure{"1e200\n1e200\n", "Vvedite S: Vvedite T: ", 205},
                      Failure{"1e309\n1\n", "Vvedite S: ", 205}, Failure{"-1e309\n", "Vvedite S: ", 205},
                      Failure{"1\n1e309\n", "Vvedite S: Vvedite T: ", 205},
                      Failure{"1e308\n1\n", "Vvedite S: Vvedite T: ", 205},  // 2*S - 1 overflows
                      // At the edge of the doubles: past the point halfway from the largest
                      // double to 2^1024 a value stores as an overflow; below it, S is the
                      // largest double and 2*S - 1 overflows after T. The extended value of the
                      // first two lands on that point, where the exact one lies just below it.
                      Failure{"1797693134862315807937289714053034150799341327100378269359e251\n1\n", "Vvedite S: ", 205,
                              "58 digits e251, then 1"},
                      Failure{"-1797693134862315807937289714053034150799341327100378269359e251\n", "Vvedite S: ", 205,
                              "minus 58 digits e251"},
                      Failure{"17976931348623158079e289\n1\n", "Vvedite S: ", 205},
                      Failure{"17976931348623158078e289\n1\n", "Vvedite S: Vvedite T: ", 205},
                      Failure{"1.7976931348623159e308\n1\n", "Vvedite S: ", 205},
                      Failure{"1.7976931348623158e308\n1\n", "Vvedite S: Vvedite T: ", 205},
                      Failure{"1797693134862315807e290\n1\n", "Vvedite S: Vvedite T: ", 205},
                      Failure{"1e9999\n1\n", "Vvedite S: Vvedite T: ", 207},
                      Failure{"-1e9999\n0\n", "Vvedite S: Vvedite T: ", 207},
                      Failure{"1\n1e9999\n", "Vvedite S: Vvedite T: ", 207}));

// The report's code address is a real code address: the same for every run.
TEST(Ratiosum, ReportAddressIsStable) {
  const Finished a = run(ratiosum(), "x\n");
  const Finished b = run(ratiosum(), "y\n");
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.substr(21, 8), "00000000");
}

TEST(Ratiosum, MalformedAnswerConsumesItsLineFirst) {
  // The rest of the line is read before the report; nothing else is written.
  const Finished f = run(ratiosum(), "1,5 more words\n2\n", Launch{.source = Source::Pipe});
  EXPECT_EQ(f.status, 106);
  EXPECT_TRUE(f.out.starts_with("Vvedite S: Runtime error 106 at "));
}

TEST(Ratiosum, OutputToAFile) {
  const Finished f = run(ratiosum(), "2\n3\n", Launch{.sink = Sink::File});
  EXPECT_EQ(f.out, kPrompts + "Resultat raven 0.309331");
  EXPECT_EQ(f.status, 0);
}

TEST(Ratiosum, OnATerminalEachPromptWaitsForItsAnswer) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(ratiosum());
  ASSERT_TRUE(t.wait_for("Vvedite S: ")) << t.screen();
  EXPECT_EQ(t.drain(), "");  // nothing more until the answer comes
  t.type("-3\n");
  ASSERT_TRUE(t.wait_for("Vvedite T: ")) << t.screen();
  EXPECT_EQ(t.drain(), "");
  t.type("7\n");
  const Finished f = t.finish();
  EXPECT_EQ(f.out, kPrompts + "Resultat raven 1.646532");
  EXPECT_EQ(f.status, 0);
}

}  // namespace
