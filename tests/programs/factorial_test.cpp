/*
 * Runs the factorial program as a separate process and compares its complete output with prompt,
 * caption and number. The parameterized suites feed it answers through one shared check: decimal,
 * negative and hexadecimal arguments, and odd line shapes. Malformed answers have a fixture of
 * their own, which expects error 106 in place of a result. The remaining tests cover running time,
 * output to a file and a dialogue on a terminal.
 */
#include <gtest/gtest.h>

#include <chrono>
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

const std::string kPrompt = "Vvedite X: ";
const std::string kCaption = "Faktorial X raven ";

std::string factorial() { return program("factorial"); }

// A row: the answers, and what is printed after the caption; no line break follows.
using testsupport::Case;

class FactorialResult : public ::testing::TestWithParam<Case> {};

TEST_P(FactorialResult, PrintsTheProductModulo2To32) {
  const Case& c = GetParam();
  testsupport::expect_dialogue(factorial(), c.input, kPrompt + kCaption + c.printed);
}

// 12! is the last factorial that fits in 32 bits; 13! = 6227020800 leaves 6227020800 - 4294967296
// = 1932053504. 32! holds the factor 2 exactly 31 times (16+8+4+2+1), so only the top bit is left;
// the odd 33 keeps it, and 34 shifts it out, giving 0.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FactorialResult,
    ::testing::Values(Case{"5\n", "120"}, Case{"1\n", "1"}, Case{"0\n", "1"}, Case{"2\n", "2"}, Case{"3\n", "6"},
                      Case{"12\n", "479001600"}, Case{"13\n", "1932053504"}, Case{"17\n", "4006445056"},
                      Case{"20\n", "2192834560"}, Case{"31\n", "738197504"}, Case{"32\n", "2147483648"},
                      Case{"33\n", "2147483648"}, Case{"34\n", "0"}, Case{"35\n", "0"}, Case{"1000\n", "0"},
                      Case{"+7\n", "5040"}));

// Every argument from 34 on is 0, however deep its recursion would be; a
// negative X is taken as its unsigned pattern, 2^31 or more.
INSTANTIATE_TEST_SUITE_P(
    LargeAndNegative, FactorialResult,
    ::testing::Values(Case{"2147483647\n", "0"}, Case{"-1\n", "0"}, Case{"-2\n", "0"},
                      Case{"-2147483648\n", "0"}, Case{"$FFFFFFFF\n", "0"}));

// Hexadecimal digits are a 32-bit pattern that the minus sign then negates: $FFFFFFFB is -5, so
// -$FFFFFFFB is 5 and gives 120.
INSTANTIATE_TEST_SUITE_P(
    HexadecimalArguments, FactorialResult,
    ::testing::Values(Case{"$C\n", "479001600"}, Case{"0xd\n", "1932053504"}, Case{"0x1f\n", "738197504"},
                      Case{"$FF\n", "0"}, Case{"-$FFFFFFFF\n", "1"}, Case{"-$FFFFFFFB\n", "120"}));

INSTANTIATE_TEST_SUITE_P(
    AnswerLines, FactorialResult,
    ::testing::Values(Case{"7 and further words\n", "5040"}, Case{"7\tx\r\n12\n", "5040"},
                      Case{"\n\n  \t7\r\n", "5040"}, Case{"7", "5040"}, Case{"7\x1a" "3\n", "5040"},
                      // Input that ends at the prompt, or a Ctrl+Z before the answer: X is 0.
                      Case{"", "1"}, Case{"\n \n", "1"}, Case{"\x1a", "1"}, Case{"\x1a" "5\n", "1"}));

TEST(Factorial, LargeArgumentsNeedNoDeepRecursion) {
  // A factor-by-factor product would take seconds for these, or run out of stack.
  for (const char* input : {"2147483647\n", "-1\n"}) {
    const auto start = std::chrono::steady_clock::now();
    const Finished f = run(factorial(), input);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.out, kPrompt + kCaption + "0") << input;
    EXPECT_EQ(f.status, 0) << input;
    EXPECT_EQ(f.signal, 0) << input;
    // The measured time includes starting the process, so the limit has to leave room for that as
    // well.
    EXPECT_LT(took, std::chrono::seconds(1)) << input;
  }
}

class FactorialMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(FactorialMalformed, EndsWith106RightAfterThePrompt) {
  testsupport::expect_report(factorial(), GetParam(), kPrompt, 106);
}

// Decimal answers must fit a signed 32-bit integer, so 4294967295 is refused although $FFFFFFFF is
// accepted. In the last row the valid 5 on the next line does not rescue the bad first word.
INSTANTIATE_TEST_SUITE_P(Answers, FactorialMalformed,
                         ::testing::Values("7x\n", "2.5\n", "2147483648\n", "4294967295\n", "-2147483649\n", "+\n",
                                           "$\n", "$100000000\n", "7! please\n5\n"));

TEST(Factorial, OutputToAFile) {
  const Finished f = run(factorial(), "17\n", Launch{.sink = Sink::File});
  EXPECT_EQ(f.out, kPrompt + kCaption + "4006445056");
  EXPECT_EQ(f.status, 0);
}

TEST(Factorial, OnATerminalThePromptWaitsForTheAnswer) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(factorial());
  ASSERT_TRUE(t.wait_for(kPrompt)) << t.screen();
  // This check must come before typing, since afterwards the result would be pending output too.
  EXPECT_EQ(t.drain(), "");  // nothing more until the answer comes
  t.type("13\n");
  const Finished f = t.finish();
  // The whole dialogue is compared, prompt included, and the typed 13 must not show up in it as an
  // echo.
  EXPECT_EQ(f.out, kPrompt + kCaption + "1932053504");
  EXPECT_EQ(f.status, 0);
}

}  // namespace
