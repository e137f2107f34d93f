// The manual pages against the programs: every exit code that a page lists
// under EXIT STATUS is one that a run of its program ends with, provoked
// here, and every code that the program is known to give is listed. The
// pages give Linux's codes; other targets are left to their own tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sanitizer.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;
using testsupport::Source;

// The codes of the page's EXIT STATUS section: each ".TP" item whose tag is
// ".B <number>".
std::set<int> listed_codes(const std::string& name) {
  const std::string path = std::string(CONSOLE_SOURCE_DIR) + "/man/" + name + ".1.in";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "no page " << path;
  std::set<int> codes;
  std::string line;
  bool in_section = false;
  bool after_tp = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) in_section = line == ".SH EXIT STATUS";
    if (!in_section) continue;
    if (after_tp && line.starts_with(".B ") && line.find_first_not_of("0123456789", 3) == std::string::npos) {
      codes.insert(std::stoi(line.substr(3)));
    }
    after_tp = line == ".TP";
  }
  return codes;
}

// A run that ends with the code, and that its report (where one can be
// seen) names it.
void expect_code(const Finished& f, int code, const std::string& what) {
  EXPECT_EQ(f.signal, 0) << what;
  EXPECT_EQ(f.status, code) << what << ": " << testsupport::shown(f.out.substr(0, 200));
}

void expect_report(const Finished& f, int code, const std::string& what) {
  expect_code(f, code, what);
  if (code == 0) return;
  const std::size_t at = f.out.rfind("Runtime error");
  ASSERT_NE(at, std::string::npos) << what << ": no report in " << testsupport::shown(f.out);
  EXPECT_TRUE(testsupport::is_report(f.out.substr(at), code)) << what << ": " << testsupport::shown(f.out);
}

// The smallest address space (in steps of 4 KiB) in which the program runs
// its answers to the end, and then the runs in a little less: one of them
// must end with the report of memory refused, for the buffer of standard
// input comes with the first read, after start-up.
void expect_out_of_memory_at_the_first_read(const std::string& name, const std::string& answers) {
  if (!testsupport::kAddressSpaceLimitHolds) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  const auto runs = [&](std::uint64_t limit) {
    return run(program(name), answers, Launch{.capture_err = true, .address_space = limit});
  };
  std::uint64_t low = 0;           // too small to run to the end
  std::uint64_t high = 256 << 20;  // enough
  ASSERT_EQ(runs(high).status, 0);
  while (high - low > 4096) {
    const std::uint64_t mid = (low + high) / 2 / 4096 * 4096;
    if (mid == low) break;
    (runs(mid).status == 0 ? high : low) = mid;
  }
  for (std::uint64_t limit = high - 4096; limit + (256 << 10) > high && limit > 0; limit -= 4096) {
    const Finished f = runs(limit);
    if (f.status == testsupport::target::kOutOfMemory) {
      expect_report(f, testsupport::target::kOutOfMemory, name + " in " + std::to_string(limit) + " bytes");
      return;
    }
  }
  // In a 32-bit program the start-up's TLS block or the growth of the stack
  // is refused first (status 127 or SIGSEGV), under every limit that would
  // refuse the buffer: no limit of the address space reaches the refusal
  // there, and the 64-bit build shows it.
  if (sizeof(void*) < 8) {
    std::cout << name << ": start-up or the stack is refused before the buffer is; code "
              << testsupport::target::kOutOfMemory << " not provoked here\n";
    return;
  }
  ADD_FAILURE() << name << ": no address space below " << high << " bytes gives code "
                << testsupport::target::kOutOfMemory;
}

struct Page {
  const char* name;
  std::string answers;  // a normal run
  bool reads;
  std::map<int, std::string> faulty_answers;  // the program's own codes
};

const Page kPages[] = {
    {"ratiosum", "2\n3\n", true, {{106, "1,5\n"}, {205, "1e200\n1e200\n"}, {207, "1e5120\n1\n"}}},
    {"kopecks", "12345\n", true, {{106, "12a\n"}}},
    {"factorial", "5\n", true, {{106, "x\n"}}},
    {"pointedit", "1,234.5363\n", true, {}},
    {"bitdecode", "1011001110\n", true, {}},
    {"matrixabc", "", false, {}},
    {"rowminima", "", false, {}},
    {"minpositive", "", false, {}},
};

// The test's name says the program; GoogleTest would show the bytes.
void PrintTo(const Page& page, std::ostream* os) { *os << page.name; }

TEST(Manual, EveryProgramHasAPage) {
  for (const std::string& name : testsupport::program_names()) {
    EXPECT_TRUE(std::ranges::any_of(kPages, [&](const Page& p) { return p.name == name; })) << name;
  }
}

class Manual : public ::testing::TestWithParam<Page> {};

TEST_P(Manual, ListsTheCodesThatTheProgramGives) {
#if defined(CONSOLE_TEST_TARGET_WINDOWS) || defined(CONSOLE_TEST_TARGET_WASI)
  GTEST_SKIP() << "the pages list Linux's codes";
#endif
  const Page& page = GetParam();
  const std::string path = program(page.name);
  // How each code the program can give is provoked.
  std::map<int, std::function<void()>> provoke;
  provoke[0] = [&] { expect_code(run(path, page.answers), 0, "a normal run"); };
  for (const auto& [code, answers] : page.faulty_answers) {
    provoke[code] = [&, code = code, answers = answers] { expect_report(run(path, answers), code, testsupport::shown(answers)); };
  }
  using namespace testsupport::target;
  provoke[kDiskFull] = [&] { expect_code(run(path, page.answers, Launch{.sink = Sink::DevFull}), kDiskFull, "/dev/full"); };
  provoke[kOutputClosed] = [&] {
    expect_code(run(path, page.answers, Launch{.sink = Sink::Closed}), kOutputClosed, "no standard output");
    if (page.reads) {
      expect_report(run(path, "", Launch{.source = Source::Closed}), kInputClosed, "no standard input");
    }
  };
  provoke[kReaderGone] = [&] { expect_code(run(path, page.answers, Launch{.sink = Sink::BrokenPipe}), kReaderGone, "a pipe without reader"); };
  provoke[kFileTooLarge] = [&] {
    expect_code(run(path, page.answers, Launch{.sink = Sink::File, .file_size = 0}), kFileTooLarge, "a file of 0 bytes at most");
  };
  if (page.reads) {
    provoke[kInputDirectory] = [&] { expect_report(run(path, "", Launch{.source = Source::Directory}), kInputDirectory, "a directory"); };
    provoke[kOutOfMemory] = [&] {
      if (std::string(page.name) == "pointedit") {
        if (!testsupport::kAddressSpaceLimitHolds) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
        const Finished f = run(path, std::string(64 << 20, '3') + "\n", Launch{.capture_err = true, .address_space = 32 << 20});
        expect_report(f, kOutOfMemory, "a line of 64 MiB in 32 MiB");
      } else {
        expect_out_of_memory_at_the_first_read(page.name, page.answers);
      }
    };
  }

  const std::set<int> listed = listed_codes(page.name);
  for (const int code : listed) {
    if (!provoke.contains(code)) ADD_FAILURE() << page.name << "'s page lists " << code << ", which it cannot give";
  }
  for (const auto& [code, how] : provoke) {
    SCOPED_TRACE(std::string(page.name) + " code " + std::to_string(code));
    EXPECT_TRUE(listed.contains(code)) << page.name << " can end with " << code << ", which its page does not list";
    how();
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, Manual, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

}  // namespace
