#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

const std::string kPrompt = "Vvedite N: ";

std::string kopecks() { return program("kopecks"); }

// A row: the answers, and what is printed after the prompt; no line break follows.
using testsupport::Case;

class KopecksResult : public ::testing::TestWithParam<Case> {};

TEST_P(KopecksResult, PrintsRublesAndTwoDigitKopecks) {
  const Case& c = GetParam();
  testsupport::expect_dialogue(kopecks(), c.input, kPrompt + c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, KopecksResult,
    ::testing::Values(Case{"0\n", "Summa ravna 0 rub. 00 kop."}, Case{"7\n", "Summa ravna 0 rub. 07 kop."},
                      Case{"10\n", "Summa ravna 0 rub. 10 kop."},
                      Case{"99\n", "Summa ravna 0 rub. 99 kop."}, Case{"100\n", "Summa ravna 1 rub. 00 kop."},
                      Case{"105\n", "Summa ravna 1 rub. 05 kop."}, Case{"110\n", "Summa ravna 1 rub. 10 kop."},
                      Case{"150\n", "Summa ravna 1 rub. 50 kop."},
                      Case{"199\n", "Summa ravna 1 rub. 99 kop."}, Case{"12345\n", "Summa ravna 123 rub. 45 kop."},
                      Case{"2147483647\n", "Summa ravna 21474836 rub. 47 kop."},
                      Case{"+250\n", "Summa ravna 2 rub. 50 kop."}));

INSTANTIATE_TEST_SUITE_P(
    HexadecimalAmounts, KopecksResult,
    ::testing::Values(Case{"$FF\n", "Summa ravna 2 rub. 55 kop."}, Case{"0x1f\n", "Summa ravna 0 rub. 31 kop."},
                      Case{"X64\n", "Summa ravna 1 rub. 00 kop."},
                      Case{"-$FFFFFFFF\n", "Summa ravna 0 rub. 01 kop."},
                      // Eight hexadecimal digits are a 32-bit pattern: these are negative.
                      Case{"$FFFFFFFF\n", "Summa ravna -0 rub. 01 kop."},
                      Case{"0x80000000\n", "Summa ravna -21474836 rub. 48 kop."}));

// A negative amount: "-" before the ruble count, then the split of its magnitude.
INSTANTIATE_TEST_SUITE_P(
    NegativeAmounts, KopecksResult,
    ::testing::Values(Case{"-5\n", "Summa ravna -0 rub. 05 kop."}, Case{"-1\n", "Summa ravna -0 rub. 01 kop."},
                      Case{"-99\n", "Summa ravna -0 rub. 99 kop."}, Case{"-100\n", "Summa ravna -1 rub. 00 kop."},
                      Case{"-12345\n", "Summa ravna -123 rub. 45 kop."},
                      Case{"-$FF\n", "Summa ravna -2 rub. 55 kop."},
                      Case{"-2147483647\n", "Summa ravna -21474836 rub. 47 kop."},
                      Case{"-2147483648\n", "Summa ravna -21474836 rub. 48 kop."},
                      Case{"-0\n", "Summa ravna 0 rub. 00 kop."}));

INSTANTIATE_TEST_SUITE_P(
    AnswerLines, KopecksResult,
    ::testing::Values(Case{"42 17\n", "Summa ravna 0 rub. 42 kop."},
                      // A word holds at most 32 characters; the rest goes with the line.
                      Case{"000000000000000000000000000000" "1234\n", "Summa ravna 0 rub. 12 kop."},
                      Case{"00000000000000000000000000000000" "x\n", "Summa ravna 0 rub. 00 kop."},
                      Case{"105 rub. and more\r\n999\n", "Summa ravna 1 rub. 05 kop."},
                      Case{"\n\n \t 105\r\n", "Summa ravna 1 rub. 05 kop."},
                      Case{"105", "Summa ravna 1 rub. 05 kop."},
                      Case{"105\x1a" "7\n", "Summa ravna 1 rub. 05 kop."},
                      // Input that ends at the prompt, or a Ctrl+Z before the answer: N is 0.
                      Case{"", "Summa ravna 0 rub. 00 kop."}, Case{"\n\n  \n", "Summa ravna 0 rub. 00 kop."},
                      Case{"\x1a", "Summa ravna 0 rub. 00 kop."},
                      Case{"\x1a" "12345\n", "Summa ravna 0 rub. 00 kop."},
                      Case{"  \x1a 12345\n", "Summa ravna 0 rub. 00 kop."}));

class KopecksMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(KopecksMalformed, EndsWith106RightAfterThePrompt) {
  testsupport::expect_report(kopecks(), GetParam(), kPrompt, 106);
}

INSTANTIATE_TEST_SUITE_P(Answers, KopecksMalformed,
                         ::testing::Values("2147483648\n", "-2147483649\n", "12.5\n", "12abc\n", "12,5\n", "+\n",
                                           "-\n", "$\n", "0x\n", "$100000000\n", "0xFG\n", "rub\n",
                                           "12.5 more words\n7\n"));

TEST(Kopecks, OutputToAFile) {
  const Finished f = run(kopecks(), "105\n", Launch{.sink = Sink::File});
  EXPECT_EQ(f.out, kPrompt + "Summa ravna 1 rub. 05 kop.");
  EXPECT_EQ(f.status, 0);
}

TEST(Kopecks, OnATerminalThePromptWaitsForTheAnswer) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(kopecks());
  ASSERT_TRUE(t.wait_for(kPrompt)) << t.screen();
  EXPECT_EQ(t.drain(), "");  // nothing more until the answer comes
  t.type("-12345\n");
  const Finished f = t.finish();
  EXPECT_EQ(f.out, kPrompt + "Summa ravna -123 rub. 45 kop.");
  EXPECT_EQ(f.status, 0);
}

// A Ctrl+Z typed at the console ends the input, whatever form the console
// gives it (the byte 26, or a read of nothing): the answer reads as 0. Read
// through the screen, which on wine's console also shows the echoed "^Z".
TEST(Kopecks, OnAConsoleCtrlZEndsTheInput) {
  testsupport::Terminal t(kopecks(), {}, testsupport::target::kConsoleKeys);
  ASSERT_TRUE(t.wait_until([](const std::string& screen) {
    const auto rows = testsupport::screen_rows(screen);
    return !rows.empty() && rows.front() == "Vvedite N:";
  })) << testsupport::shown(t.screen());
  t.type("\x1a\r");
  const Finished f = t.finish();
  EXPECT_EQ(f.status, 0);
  const auto rows = testsupport::screen_rows(f.out);
  ASSERT_FALSE(rows.empty()) << testsupport::shown(f.out);
  EXPECT_TRUE(std::string_view(rows.back()).ends_with("Summa ravna 0 rub. 00 kop.")) << testsupport::shown(f.out);
}

}  // namespace
