// Every program against a standard output or input that the system refuses:
// the run ends promptly with the system's error code, never with 0, and
// where a report can still be written it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::Finished;
using testsupport::is_report;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;
using testsupport::Source;

struct Program {
  const char* name;
  std::string answers;  // what a normal run reads
  const char* prompt;   // what stands before the first read; nullptr: reads nothing
};

// Every program of programs.txt has a row (Programs.EveryOneHasARow checks
// it); a program may have more than one.
const Program kPrograms[] = {
    // A result line long enough to go out in a gathered write of its own.
    {"pointedit", std::string(1 << 20, '3') + "\n", "Vvedite posledovatelnost simvolov: \r\n"},
    {"ratiosum", "1\n1\n", "Vvedite S: "},
    {"kopecks", "105\n", "Vvedite N: "},
    {"factorial", "5\n", "Vvedite X: "},
    {"pointedit", "1,234.5363\n", "Vvedite posledovatelnost simvolov: \r\n"},
    {"bitdecode", "1011001110\n", "Vvedite posledovatelnost 0 i 1 is 10 simvolov:\r\n"},
    {"matrixabc", "", nullptr},
    {"rowminima", "", nullptr},
    {"minpositive", "", nullptr},
};

TEST(Programs, EveryOneHasARow) {
  const std::vector<std::string> listed = testsupport::program_names();
  ASSERT_FALSE(listed.empty());
  for (const std::string& name : listed) {
    EXPECT_TRUE(std::ranges::any_of(kPrograms, [&](const Program& p) { return p.name == name; }))
        << name << " is in programs.txt but has no row in kPrograms";
  }
  for (const Program& p : kPrograms) {
    EXPECT_TRUE(std::ranges::find(listed, p.name) != listed.end()) << p.name << " is not in programs.txt";
  }
}

struct Refusal {
  Program prog;
  Sink sink;
  int code;
};

// A program of the table as tests name it.
std::string name_of(const Program& p) { return std::string(p.name) + (p.answers.size() > 100 ? " long" : ""); }

void PrintTo(const Refusal& r, std::ostream* os) {
  const char* sink = r.sink == Sink::DevFull ? "to a full device" : r.sink == Sink::Closed ? "to no output" : "to a pipe without reader";
  *os << name_of(r.prog) << ' ' << sink << " exit " << r.code;
}

class WriteRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(WriteRefused, EndsPromptlyWithTheSystemCode) {
  const Refusal& r = GetParam();
  if (r.sink == Sink::Closed) {
    SKIP_UNLESS_CLOSED_STREAMS_REACH_THE_PROGRAMS();
  }
  const auto start = std::chrono::steady_clock::now();
  const Finished f = run(program(r.prog.name), r.prog.answers, Launch{.sink = r.sink});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(f.signal, 0) << r.prog.name;
  EXPECT_EQ(f.status, r.code) << r.prog.name;
}

std::vector<Refusal> write_refusals() {
  std::vector<Refusal> all;
  for (const Program& p : kPrograms) {
    all.push_back({p, Sink::DevFull, testsupport::target::kDiskFull});
    all.push_back({p, Sink::Closed, testsupport::target::kOutputClosed});
    all.push_back({p, Sink::BrokenPipe, testsupport::target::kReaderGone});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, WriteRefused, ::testing::ValuesIn(write_refusals()));

struct FileSizeLimit {
  Program prog;
  std::uint64_t limit;  // bytes the program may write to its file
};

void PrintTo(const FileSizeLimit& l, std::ostream* os) { *os << name_of(l.prog) << " to a file of at most " << l.limit << " bytes"; }

class FileSizeLimited : public ::testing::TestWithParam<FileSizeLimit> {};

// Standard output a file that may not grow past the limit: the write past it
// is refused as any other is, not ended by a signal, and the run ends with
// the system's code. The report goes where the refused write went, so it is
// lost, and nothing appears on standard error.
TEST_P(FileSizeLimited, EndsWithTheSystemCode) {
  if (!testsupport::target::kHasFileSizeLimit) GTEST_SKIP() << "the target has no file-size limit";
  const FileSizeLimit& l = GetParam();
  const Finished f =
      run(program(l.prog.name), l.prog.answers, Launch{.sink = Sink::File, .capture_err = true, .file_size = l.limit});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.status, testsupport::target::kFileTooLarge);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.out.size(), l.limit);
}

std::vector<FileSizeLimit> file_size_limits() {
  std::vector<FileSizeLimit> all;
  for (const Program& p : kPrograms) {
    all.push_back({p, 0});   // the first write refused
    all.push_back({p, 10});  // the first write taken in part, the rest refused
  }
  // Part of a result too large for the buffer.
  all.push_back({kPrograms[0], 100000});
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FileSizeLimited, ::testing::ValuesIn(file_size_limits()));

struct ReadRefusal {
  Program prog;
  Source source;
  int code;
};

void PrintTo(const ReadRefusal& r, std::ostream* os) {
  *os << name_of(r.prog) << (r.source == Source::Directory ? " from a directory" : " from no input") << " exit " << r.code;
}

class ReadRefused : public ::testing::TestWithParam<ReadRefusal> {};

// A refused read is reported after the prompt, never taken for the end of
// the input.
TEST_P(ReadRefused, IsReportedAfterThePrompt) {
  const ReadRefusal& r = GetParam();
  if (r.source == Source::Closed) {
    SKIP_UNLESS_CLOSED_STREAMS_REACH_THE_PROGRAMS();
  }
  const Finished f = run(program(r.prog.name), "", Launch{.source = r.source});
  EXPECT_EQ(f.status, r.code);
  const std::string prompt = r.prog.prompt;
  ASSERT_TRUE(f.out.starts_with(prompt)) << testsupport::shown(f.out);
  EXPECT_TRUE(is_report(f.out.substr(prompt.size()), r.code)) << testsupport::shown(f.out);
}

std::vector<ReadRefusal> read_refusals() {
  std::vector<ReadRefusal> all;
  for (const Program& p : kPrograms) {
    if (p.prompt == nullptr) continue;
    all.push_back({p, Source::Directory, testsupport::target::kInputDirectory});
    all.push_back({p, Source::Closed, testsupport::target::kInputClosed});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(ReadingPrograms, ReadRefused, ::testing::ValuesIn(read_refusals()));

// The programs that read nothing do not fail for want of an input.
TEST(NoInput, RandomProgramsRunWithStandardInputClosed) {
  for (const Program& p : kPrograms) {
    if (p.prompt != nullptr) continue;
    const Finished f = run(program(p.name), "", Launch{.source = Source::Closed});
    EXPECT_EQ(f.status, 0) << p.name;
  }
}

}  // namespace
