// Every program on a console left non-blocking, as whoever started it or
// another program on the same pipe or terminal may leave it: a read with
// nothing there yet, or a write with no room yet, is answered "try again".
// The program waits for its answers and for its reader instead of failing,
// and writes every byte, with the exit status, of a run on a blocking pipe.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::shown;
using testsupport::Sink;
using testsupport::Source;

// Long enough for the program to be waiting when the bytes come.
constexpr std::chrono::milliseconds kLate{200};

// A line longer than a pipe holds (64 KiB on Linux) and its result line.
const std::string kLongLine = std::string(200000, '3') + "\n";

struct Answers {
  const char* name;
  std::string input;
};

void PrintTo(const Answers& a, std::ostream* os) { *os << a.name << (a.input.size() > 100 ? " long" : ""); }

// The programs that read, with the answers of a normal run.
class LateInput : public ::testing::TestWithParam<Answers> {};

// The caption goes out, the answers come late: the run is the run on a
// blocking pipe.
TEST_P(LateInput, WaitsForTheAnswers) {
  const Answers& a = GetParam();
  const Finished blocking = run(program(a.name), a.input, Launch{.source = Source::Pipe});
  ASSERT_EQ(blocking.status, 0) << shown(blocking.out);
  const Finished late =
      run(program(a.name), a.input, Launch{.source = Source::Pipe, .non_blocking = true, .input_after = kLate});
  EXPECT_EQ(shown(late.out), shown(blocking.out));
  EXPECT_EQ(late.status, 0);
}

INSTANTIATE_TEST_SUITE_P(ReadingPrograms, LateInput,
                         ::testing::Values(Answers{"kopecks", "105\n"}, Answers{"ratiosum", "1\n1\n"},
                                           Answers{"factorial", "5\n"}, Answers{"pointedit", "1,234.5363\n"},
                                           Answers{"bitdecode", "1011001110\n"},
                                           // The program overtakes the writer again and again.
                                           Answers{"pointedit", kLongLine}));

struct LateReader {
  const char* what;
  Source source;  // Source::Pipe: the input non-blocking and late too
};

void PrintTo(const LateReader& r, std::ostream* os) { *os << r.what; }

class LongLineToALateReader : public ::testing::TestWithParam<LateReader> {};

// A result line longer than the pipe: the program waits for room, and
// every byte arrives.
TEST_P(LongLineToALateReader, GetsEveryByte) {
  const LateReader& r = GetParam();
  const Finished blocking = run(program("pointedit"), kLongLine);
  ASSERT_EQ(blocking.status, 0);
  ASSERT_GT(blocking.out.size(), kLongLine.size());
  const Finished late =
      run(program("pointedit"), kLongLine,
          Launch{.source = r.source, .non_blocking = true, .input_after = kLate, .output_after = kLate});
  EXPECT_EQ(late.out.size(), blocking.out.size());
  EXPECT_TRUE(late.out == blocking.out) << "the output differs from a blocking run's";
  EXPECT_EQ(late.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Pointedit, LongLineToALateReader,
                         ::testing::Values(LateReader{"output", Source::File},
                                           LateReader{"input and output", Source::Pipe}));

// A reader that goes away while the program waits for room: the write is
// refused with the code of a pipe without reader, as on a blocking pipe.
TEST(LongLineToAReaderThatGoes, EndsAsOnABlockingPipe) {
  const Finished f =
      run(program("pointedit"), kLongLine, Launch{.sink = Sink::BrokenPipe, .non_blocking = true, .output_after = kLate});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.status, testsupport::target::kReaderGone);
}

// A terminal left non-blocking, the common case: the prompt waits for the
// answer typed late.
TEST(NonBlockingTerminal, ThePromptWaitsForTheAnswer) {
  testsupport::Terminal t(program("kopecks"), {}, testsupport::target::kConsoleKeys, true);
  const auto prompt_shown = [](const std::string& screen) {
    const auto rows = testsupport::screen_rows(screen);
    return !rows.empty() && rows.front() == "Vvedite N:";
  };
  ASSERT_TRUE(t.wait_until(prompt_shown)) << shown(t.screen());
  t.drain(kLate);
  t.type("105\r");
  const Finished f = t.finish();
  EXPECT_EQ(f.status, 0) << shown(f.out);
  const auto rows = testsupport::screen_rows(f.out);
  ASSERT_FALSE(rows.empty()) << shown(f.out);
  EXPECT_TRUE(std::string_view(rows.back()).ends_with("Summa ravna 1 rub. 05 kop.")) << shown(f.out);
}

}  // namespace
