#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/codes.hpp"
#include "tests/support/dialogue_case.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;
using testsupport::Source;

const std::string kCaption = "Vvedite posledovatelnost 0 i 1 is 10 simvolov:\r\n";
const std::string kResult = "Rasshifrovka: \r\n";

std::string bitdecode() { return program("bitdecode"); }

// A row: the answers, and the symbols printed after the "Rasshifrovka: " line.
using testsupport::Case;

class BitdecodeResult : public ::testing::TestWithParam<Case> {};

TEST_P(BitdecodeResult, PrintsTheDecodedSymbols) {
  const Case& c = GetParam();
  testsupport::expect_dialogue(bitdecode(), c.input, kCaption + kResult + c.printed);
}

INSTANTIATE_TEST_SUITE_P(Table, BitdecodeResult,
                         ::testing::Values(Case{"1011001110\n", "1000100001"}, Case{"0000000000\n", "0101010101"},
                                           Case{"1111111111\n", "1111111111"}, Case{"0111111111\n", "0000000000"},
                                           Case{"1000000000\n", "1010101010"}, Case{"1100110011\n", "1101110111"},
                                           Case{"0101010101\n", "0011001100"}, Case{"1010101010xyz\n", "1001100110"},
                                           Case{"2a0x000000\n", "1100101010"}));

std::string every_byte_but_lf() {
  std::string line;
  for (int k = 0; k < 256; ++k) {
    const char c = static_cast<char>((45 + k) % 256);
    if (c != '\n') line += c;
  }
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BitdecodeResult,
    ::testing::Values(
        // Short answers: as many symbols as the answer has characters.
        Case{"", ""}, Case{"\n", ""}, Case{"\r\n", ""}, Case{"\x1a", ""}, Case{"0\n", "0"}, Case{"1\n", "1"},
        Case{"101\n", "100"}, Case{"101", "100"}, Case{"000000000\n", "010101010"},
        // The answer ends at a Ctrl+Z, and nothing after it is read.
        Case{"101\x1a" "0000000\n", "100"},
        // Only the first line counts, even when it is short.
        Case{"10\n11001110\n", "10"}, Case{"\n1011001110\n", ""},
        // CR LF ends the answer; a lone CR is dropped and is no symbol.
        Case{"1011001110\r\n", "1000100001"}, Case{"10\r11001110\n", "1000100001"},
        Case{"\r\r0\r\r\r0\n", "01"},
        // Every byte value: only "0" (code 48, the fourth here) counts as a 0.
        Case{every_byte_but_lf() + "\n", "1110000000", "every byte but LF"},
        Case{std::string("\0\0000\0\n", 5), "1100"}, Case{"\xb0\xff 0 0 0 0\n", "1110011001"}));

TEST(Bitdecode, OutputToAFile) {
  const Finished f = run(bitdecode(), "1011001110\n", Launch{.sink = Sink::File});
  EXPECT_EQ(f.out, kCaption + kResult + "1000100001");
  EXPECT_EQ(f.status, 0);
}

// Tens of megabytes after the ten symbols: read through, ignored, fast.
TEST(Bitdecode, LongAnswer) {
  const std::string answer = "0101010101" + std::string(40 * 1024 * 1024, '0') + "\r\n1111111111\n";
  for (const Source source : {Source::File, Source::Pipe}) {
    const auto start = std::chrono::steady_clock::now();
    const Finished f = run(bitdecode(), answer, Launch{.source = source});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(f.out, kCaption + kResult + "0011001100");
    EXPECT_EQ(f.status, 0);
  }
}

// On a terminal the caption is on the screen before the answer is typed,
// and each decoded symbol is written by itself with no line break after the
// last.
TEST(Bitdecode, OnATerminalTheCaptionWaitsForTheAnswer) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(bitdecode());
  ASSERT_TRUE(t.wait_for(kCaption)) << testsupport::shown(t.screen());
  EXPECT_EQ(t.drain(), "");
  t.type("1011001110\n");
  const Finished f = t.finish();
  EXPECT_EQ(f.out, kCaption + kResult + "1000100001");
  EXPECT_EQ(f.status, 0);
}

}  // namespace
