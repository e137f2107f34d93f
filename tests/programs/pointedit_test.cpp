#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/codes.hpp"
#include "tests/support/dialogue_case.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sanitizer.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;
using testsupport::Source;

const std::string kCaption = "Vvedite posledovatelnost simvolov: \r\n";

std::string pointedit() { return program("pointedit"); }

// The whole output of a run whose result line is `result`.
std::string dialogue(const std::string& result) { return kCaption + "Resultat:\r\n" + result + "\r\n"; }

// A row: the answers, and the line printed after "Resultat:".
using testsupport::Case;

class PointeditResult : public ::testing::TestWithParam<Case> {};

TEST_P(PointeditResult, PrintsTheEditedLine) {
  const Case& c = GetParam();
  testsupport::expect_dialogue(pointedit(), c.input, dialogue(c.printed));
}

// The bytes of codes from `from` to `to` - 1, leaving out those of `skip`.
std::string bytes(int from, int to, std::string_view skip = "") {
  std::string out;
  for (int c = from; c < to; ++c) {
    if (skip.find(static_cast<char>(c)) == std::string_view::npos) out += static_cast<char>(c);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointeditResult,
    ::testing::Values(Case{"1,234.5363\n", "1234.5+6+"}, Case{"a,b,c.3,3\n", "abc.+,+"}, Case{"3,3.3,3\n", "33.+,+"},
                      Case{"1.2.3\n", "1.2.+"}, Case{"12,3.\n", "123."}, Case{".,3,\n", ".,+,"},
                      Case{"3,3\n", ".+,+"}, Case{"abc\n", ".abc"}, Case{"\n", "."}, Case{".\n", "."},
                      Case{",,,.\n", "."}, Case{" , . 3 \n", "  . + "}));

INSTANTIATE_TEST_SUITE_P(
    Lines, PointeditResult,
    ::testing::Values(
        // The end of the input: nothing at all, a line without its LF, a Ctrl+Z.
        Case{"", "."}, Case{"1,234.5363", "1234.5+6+"}, Case{"\x1a", "."}, Case{"1,2.3\x1a" "3,3.3\n", "12.+"},
        // CR LF ends the line; a lone CR is dropped wherever it stands.
        Case{"1,2.3\r\n", "12.+"}, Case{"1,\r2.\r3\r\n", "12.+"}, Case{"\r\r\n", "."}, Case{"3\r", ".+"},
        // Only the first line is the answer.
        Case{"3,3\n1,2.3\n", ".+,+"}, Case{"\n1,2.3\n", "."},
        // Bytes are bytes: NUL, blanks, codes above 127.
        Case{std::string("\0,\0.\0" "3\0\n", 8), std::string("\0\0.\0+\0", 6)},
        Case{"\xff,\x80.\xb3" "3\xa0\n", "\xff\x80.\xb3+\xa0"}, Case{"\t,\t.\t3\t\n", "\t\t.\t+\t"},
        // Every byte value but LF, CR and Ctrl+Z: the first point is code 46,
        // the comma before it is code 44, the "3" after it code 51.
        Case{bytes(0, 256, "\n\r\x1a") + "\n",
             bytes(0, 44, "\n\r\x1a") + bytes(45, 46) + "." + bytes(47, 51) + "+" + bytes(52, 256),
             "every byte but LF, CR and Ctrl+Z"},
        // With the CR (dropped) and the Ctrl+Z (the line ends there, before any point).
        Case{bytes(0, 256, "\n") + "\n", std::string(".") + bytes(0, 26, "\n\r"), "every byte but LF"},
        // Several hundred characters, read and edited whole.
        Case{std::string(300, ',') + "x3" + std::string(300, '3') + "." + std::string(300, '3') + ",\n",
             "x3" + std::string(300, '3') + "." + std::string(300, '+') + ",", "a line of 905 bytes"}));

TEST(Pointedit, OutputToAFile) {
  const Finished f = run(pointedit(), "a,b,c.3,3\n", Launch{.sink = Sink::File});
  EXPECT_EQ(f.out, dialogue("abc.+,+"));
  EXPECT_EQ(f.status, 0);
}

// Tens of megabytes in one line, from a file and through a pipe, with the
// first point in the middle, at the very end, and missing.
TEST(Pointedit, LongLines) {
  constexpr std::size_t kLength = 40 * 1024 * 1024;
  std::mt19937 gen(7);
  std::string body(kLength, ' ');
  for (char& c : body) c = ",3x.\r"[gen() % 8 < 5 ? gen() % 5 : 2];
  body[body.find('.')] = 'x';
  for (const std::size_t point : {kLength / 2, kLength - 1, std::string::npos}) {
    std::string line = body;
    std::replace(line.begin(), line.end(), '.', 'y');
    if (point != std::string::npos) line[point] = '.';
    // The expectation, made the obvious way: CRs out, then head and tail.
    std::string expect = line;
    std::erase(expect, '\r');
    const std::size_t at = expect.find('.');
    std::string head = at == std::string::npos ? "" : expect.substr(0, at);
    std::string tail = at == std::string::npos ? expect : expect.substr(at + 1);
    std::erase(head, ',');
    std::replace(tail.begin(), tail.end(), '3', '+');
    expect = dialogue(head + "." + tail);
    for (const Source source : {Source::File, Source::Pipe}) {
      const auto start = std::chrono::steady_clock::now();
      const Finished f = run(pointedit(), line + "\r\nnext line\n", Launch{.source = source});
      const auto took = std::chrono::steady_clock::now() - start;
      ASSERT_EQ(f.out.size(), expect.size());
      EXPECT_TRUE(f.out == expect) << "first difference at " << std::mismatch(f.out.begin(), f.out.end(), expect.begin()).first - f.out.begin();
      EXPECT_EQ(f.status, 0);
      EXPECT_LT(took, std::chrono::seconds(20));
    }
  }
}

// Under a limit of the address space (32 MiB, a tenth of which the program
// itself takes) a line that does not fit ends the run with the report of the
// system's out-of-memory code, after the caption that was still pending, and
// nothing on standard error; a line that fits goes through as ever. Where
// the build holds the memory (WASI), its test build held to 64 MiB instead.
TEST(Pointedit, ALineWithoutMemoryEndsWithTheReport) {
  constexpr bool held = testsupport::target::kMemoryHeldByTheBuild;
  if (!held && !testsupport::kAddressSpaceLimitHolds) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  constexpr std::uint64_t kLimit = 32 << 20;
  const std::string path = held ? testsupport::memory_held_program("pointedit") : pointedit();
  const std::string fits = std::string(8 << 20, '3') + ",.3\n";
  const std::string too_long = std::string(64 << 20, '3') + ",.3\n";
  for (const Source source : {Source::File, Source::Pipe}) {
    Launch how{.source = source, .capture_err = true};
    if (!held) how.address_space = kLimit;
    const char* from = source == Source::File ? "from a file" : "from a pipe";
    const Finished ok = run(path, fits, how);
    EXPECT_EQ(ok.status, 0) << from;
    EXPECT_TRUE(ok.out == dialogue(std::string(8 << 20, '3') + ".+")) << from;

    const Finished f = run(path, too_long, how);
    EXPECT_EQ(f.signal, 0) << from;
    EXPECT_EQ(f.status, testsupport::target::kOutOfMemory) << from;
    ASSERT_TRUE(f.out.starts_with(kCaption)) << from << ": " << testsupport::shown(f.out.substr(0, 100));
    EXPECT_TRUE(testsupport::is_report(f.out.substr(kCaption.size()), testsupport::target::kOutOfMemory))
        << from << ": " << testsupport::shown(f.out);
    EXPECT_EQ(f.err, "") << from;
  }
}

// A line of 300 MiB within 400 MB of address space, from a file and from a
// pipe alike: read from a pipe the line grows in small steps, so its memory
// never takes much more than the line, in address space (at most 1.25 times
// it) or resident (at most 1.1 times).
TEST(Pointedit, ALongLineFitsInLittleMoreThanItself) {
  if (!testsupport::kAddressSpaceLimitHolds) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  constexpr std::size_t kLine = std::size_t{300} << 20;
  constexpr std::uint64_t kLimit = 400'000'000;
  std::string line(kLine, '3');
  line[kLine / 2] = ',';
  line[kLine / 2 + 1] = '.';
  std::string result(kLine - 1, '+');
  std::fill(result.begin(), result.begin() + kLine / 2, '3');
  result[kLine / 2] = '.';
  const std::string expect = dialogue(result);
  result.clear();
  result.shrink_to_fit();
  for (const Source source : {Source::File, Source::Pipe}) {
    const char* from = source == Source::File ? "from a file" : "from a pipe";
    // The peak is taken once the result has begun to arrive: the line has
    // been read by then, and the program is held at its write for the rest.
    const Launch how{.source = source, .capture_err = true, .address_space = kLimit, .peak_resident_after = kLine / 4};
    const Finished f = run(pointedit(), line + "\n", how);
    EXPECT_EQ(f.status, 0) << from << ": " << testsupport::shown(f.out.substr(0, 200));
    EXPECT_EQ(f.err, "") << from;
    ASSERT_EQ(f.out.size(), expect.size()) << from;
    EXPECT_TRUE(f.out == expect) << from;
    EXPECT_GE(f.peak_resident, kLine) << from;  // the line itself
    EXPECT_LE(f.peak_resident, kLine * 11 / 10) << from;
  }
}

// On a terminal the caption stands on the screen, its line ended, before the
// answer is typed; the result lines follow the answer.
TEST(Pointedit, OnATerminalTheCaptionWaitsForTheAnswer) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(pointedit());
  ASSERT_TRUE(t.wait_for(kCaption)) << testsupport::shown(t.screen());
  EXPECT_EQ(t.drain(), "");
  t.type("1,234.5363\n");
  const Finished f = t.finish();
  EXPECT_EQ(f.out, dialogue("1234.5+6+"));
  EXPECT_EQ(f.status, 0);
}

}  // namespace

namespace {

// Whether the rows a terminal shows for `screen` hold `lines` one after
// the other.
bool shows_rows(const std::string& screen, const std::vector<std::string>& lines) {
  const std::vector<std::string> rows = testsupport::screen_rows(screen);
  return std::search(rows.begin(), rows.end(), lines.begin(), lines.end()) != rows.end();
}

// On a console, whatever it draws the output with (wine's console draws it
// with cursor sequences of its own, and echoes what is typed): the caption,
// a line ended and so written only on a console, stands on the screen
// before the answer is typed, and the result lines follow the answer.
TEST(Pointedit, OnAConsoleTheCaptionIsShownBeforeTheAnswer) {
  const std::string caption = "Vvedite posledovatelnost simvolov:";
  testsupport::Terminal t(pointedit(), {}, testsupport::target::kConsoleKeys);
  ASSERT_TRUE(t.wait_until([&](const std::string& screen) { return shows_rows(screen, {caption}); }))
      << testsupport::shown(t.screen());
  t.drain();
  EXPECT_FALSE(shows_rows(t.screen(), {"Resultat:"})) << testsupport::shown(t.screen());
  t.type("1,234.5363\r");
  const Finished f = t.finish();
  EXPECT_EQ(f.status, 0);
  EXPECT_TRUE(shows_rows(f.out, {"Resultat:", "1234.5+6+"})) << testsupport::shown(f.out);
  const std::vector<std::string> rows = testsupport::screen_rows(f.out);
  EXPECT_EQ(rows.empty() ? "" : rows.front(), caption) << testsupport::shown(f.out);
}

}  // namespace
