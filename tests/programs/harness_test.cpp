// The harness that starts the programs: a program that cannot be started
// is a failure that says why, never a run that looks like the program's.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fd.hpp"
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
  ASSERT_TRUE(testsupport::write_all(fd, std::string("\x01\x02\x03\x04", 4)));
  ASSERT_EQ(::fchmod(fd, 0700), 0);
  ::close(fd);
  const std::string what = thrown_by_run(path);
  ::unlink(path.c_str());
  EXPECT_NE(what.find("exec failed"), std::string::npos) << what;
  EXPECT_NE(what.find("status " + std::to_string(testsupport::kStartFailed)), std::string::npos) << what;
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
