// The harness that starts the programs: a program that cannot be started
// is a failure that says why, never a run that looks like the program's.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fd.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::run;

std::string thrown_by_run(const std::string& path) {
  try {
    run(path, "");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(Harness, AMissingProgramIsNamed) {
  const std::string path = testsupport::program("no-such-program");
  const std::string what = thrown_by_run(path);
  EXPECT_NE(what.find(path), std::string::npos) << what;
}

// An executable file that the system cannot run: the child reports the
// failed exec and ends with its own status instead of going on as if it
// were the program.
TEST(Harness, AFailedExecIsReportedWithItsStep) {
  if (!testsupport::launcher().empty()) GTEST_SKIP() << "the launcher, not the harness, starts the program here";
  std::string path = std::string(P_tmpdir) + "/console-test-noexec-XXXXXX";
  const int fd = ::mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(support::write_all(fd, std::string("\x01\x02\x03\x04", 4)));
  ASSERT_EQ(::fchmod(fd, 0700), 0);
  ::close(fd);
  const std::string what = thrown_by_run(path);
  ::unlink(path.c_str());
  EXPECT_NE(what.find("exec failed"), std::string::npos) << what;
  EXPECT_NE(what.find("status " + std::to_string(testsupport::kStartFailed)), std::string::npos) << what;
}

// A stand-in for a program: a script that counts its runs, and on its first
// run writes `first` and ends with `first_status`, on every later one
// writes `later` and ends with `later_status`.
class Script {
 public:
  Script(const std::string& first, int first_status, const std::string& later = "later", int later_status = 0) {
    const int fd = ::mkstemp(path_.data());
    EXPECT_GE(fd, 0);
    const std::string text = "#!/bin/sh\nn=$(cat \"$0.runs\" 2>/dev/null || echo 0)\nn=$((n + 1))\necho $n >\"$0.runs\"\n"
                             "if [ $n -eq 1 ]; then printf '%s' '" + first + "'; exit " + std::to_string(first_status) +
                             "; fi\nprintf '%s' '" + later + "'\nexit " + std::to_string(later_status) + "\n";
    EXPECT_TRUE(support::write_all(fd, text));
    EXPECT_EQ(::fchmod(fd, 0700), 0);
    ::close(fd);
  }
  ~Script() {
    ::unlink(path_.c_str());
    ::unlink((path_ + ".runs").c_str());
  }
  const std::string& path() const { return path_; }
  int runs() const {
    const int fd = ::open((path_ + ".runs").c_str(), O_RDONLY);
    if (fd < 0) return 0;
    const std::string text = support::read_all(fd);
    ::close(fd);
    return std::stoi(text);
  }

 private:
  std::string path_ = std::string(P_tmpdir) + "/console-test-script-XXXXXX";
};

// Where the launcher may fail to start a program (wine), a run that ends as
// such a failure (status 1, nothing written) is started once more, and only
// once; any other run stands.
TEST(Harness, OnlyARunThatSeemsNotStartedIsStartedOnceMore) {
  if (!testsupport::launcher().empty()) GTEST_SKIP() << "the launcher, not the harness, starts the program here";
  const testsupport::Launch once_more{.once_more_if_not_started = true};
  {
    const Script s("", 1);
    const testsupport::Finished f = run(s.path(), "", once_more);
    EXPECT_EQ(f.out, "later");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(s.runs(), 2);
  }
  {
    const Script s("", 1);
    const testsupport::Finished f = run(s.path(), "", testsupport::Launch{.once_more_if_not_started = false});
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(s.runs(), 1);
  }
  for (const auto& [first, status] : {std::pair{"written", 1}, std::pair{"", 2}, std::pair{"", 0}}) {
    const Script s(first, status);
    const testsupport::Finished f = run(s.path(), "", once_more);
    EXPECT_EQ(f.out, first);
    EXPECT_EQ(f.status, status);
    EXPECT_EQ(s.runs(), 1) << '"' << first << "\" " << status;
  }
}

// A program that fails so every time fails its test: it is started twice,
// never more.
TEST(Harness, ARunIsStartedOnceMoreAtMost) {
  if (!testsupport::launcher().empty()) GTEST_SKIP() << "the launcher, not the harness, starts the program here";
  const Script s("", 1, "", 1);
  const testsupport::Finished f = run(s.path(), "", testsupport::Launch{.once_more_if_not_started = true});
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(s.runs(), 2);
}

}  // namespace

namespace {

// The screen model that console checks read: plain bytes, and what a
// console that draws with cursor sequences sends for the same screen.
TEST(ScreenRows, ShowWhatATerminalShows) {
  using testsupport::screen_rows;
  using Rows = std::vector<std::string>;
  EXPECT_EQ(screen_rows("Vvedite N: \r\nSumma\r\n"), (Rows{"Vvedite N:", "Summa"}));
  // Blanks drawn as cursor moves, the cursor hidden and shown, a title.
  EXPECT_EQ(screen_rows("\x1b]0;title\a\x1b[?25lab\x1b[K\x1b[2Ccd\x1b[?25h\r\n"), (Rows{"ab  cd"}));
  // Positions, erasing, backspace, wrapping at the last column.
  EXPECT_EQ(screen_rows("xxxx\x1b[1;2Hy\x1b[K\x1b[2;3Hz\b\b\bw"), (Rows{"xy", "w z"}));
  EXPECT_EQ(screen_rows("abcdef", 4), (Rows{"abcd", "ef"}));
  EXPECT_EQ(screen_rows("old\x1b[2J\x1b[Hnew"), (Rows{"new"}));
}

}  // namespace
