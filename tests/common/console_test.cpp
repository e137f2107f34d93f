// The flushing rule of write statements and the end of the run, watched from
// the reading end of standard output. Each case runs in a child process whose
// standard output is a pipe, a terminal or /dev/full, since the console
// belongs to the process.

#include "common/console.hpp"

#include "tests/support/fd.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::read_all;

// Bytes waiting at fd once they stop arriving: a terminal hands written
// bytes to its other side a moment later.
int available(int fd) {
  int before = -1;
  int n = 0;
  while (n != before) {
    before = n;
    ::usleep(20000);
    ::ioctl(fd, FIONREAD, &n);
  }
  return n;
}

// Runs `statements` in a child whose standard output is `out_fd`; after each
// statement the child notes how many bytes wait at `watch_fd`. Returns the
// notes; the child ends with exit(), which flushes what is left.
template <class F>
std::vector<int> observe(int out_fd, int watch_fd, F statements) {
  int notes[2];
  EXPECT_EQ(::pipe(notes), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(notes[0]);
    ::dup2(out_fd, 1);
    auto note = [&] {
      const int n = available(watch_fd);
      (void)!::write(notes[1], &n, sizeof n);
    };
    statements(note);
    ::close(notes[1]);
    std::exit(0);
  }
  ::close(notes[1]);
  std::vector<int> seen;
  int n = 0;
  while (::read(notes[0], &n, sizeof n) == sizeof n) seen.push_back(n);
  ::close(notes[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return seen;
}

void dialogue(const auto& note) {
  rt::writeln("Matrica A:");  // ends its line: stays buffered off a terminal
  note();
  rt::write(std::int32_t{-7}, "  ");  // does not: flushed
  note();
  rt::writeln();
  note();
  rt::writeln(std::uint32_t{4000000000u}, 'c');
  note();
  rt::write("Vvedite S: ");
  note();
}

TEST(WriteStatements, OnAPipeOnlyOpenLinesAreFlushed) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const std::vector<int> seen = observe(out[1], out[0], [](const auto& note) { dialogue(note); });
  ::close(out[1]);
  const std::string bytes = read_all(out[0]);
  ::close(out[0]);
  // "Matrica A:\r\n" waits; "-7  " pushes it out; the two line ends wait
  // again until the prompt.
  EXPECT_EQ(seen, (std::vector<int>{0, 16, 16, 16, 42}));
  EXPECT_EQ(bytes, "Matrica A:\r\n-7  \r\n4000000000c\r\nVvedite S: ");
}

TEST(WriteStatements, BufferedLinesReachThePipeAtExit) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const std::vector<int> seen = observe(out[1], out[0], [](const auto& note) {
    rt::writeln("a");
    rt::writeln("b");
    note();
  });
  ::close(out[1]);
  EXPECT_EQ(seen, (std::vector<int>{0}));
  EXPECT_EQ(read_all(out[0]), "a\r\nb\r\n");
  ::close(out[0]);
}

TEST(WriteStatements, OnATerminalEveryStatementIsFlushed) {
  int master = -1;
  int slave = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  const std::vector<int> seen = observe(slave, master, [](const auto& note) { dialogue(note); });
  EXPECT_EQ(seen, (std::vector<int>{12, 16, 18, 31, 42}));
  ::close(slave);
  ::close(master);
}

// Runs `body` in a child whose standard output is `out_fd`; the child's
// exit status, or -1 when it did not exit.
template <class F>
int exit_status(int out_fd, F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    body();
    ::_exit(99);  // body() must end the process itself
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndOfRun, FinishWritesWhatIsPendingAndExitsWithZero) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const int status = exit_status(out[1], [] {
    rt::writeln("a");
    rt::writeln(std::int32_t{-5});
    rt::finish();
  });
  ::close(out[1]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(out[0]), "a\r\n-5\r\n");
  ::close(out[0]);
}

// The final write refused: the run ends with the system's code, whether the
// program ends with finish() or, without it, returns from main.
TEST(EndOfRun, RefusedFinalWriteEndsWithTheSystemCode) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(exit_status(full, [] {
              rt::writeln("a");
              rt::finish();
            }),
            28);
  EXPECT_EQ(exit_status(full, [] {
              rt::writeln("a");
              std::exit(0);
            }),
            28);
  // Nothing pending: nothing to refuse.
  EXPECT_EQ(exit_status(full, [] { rt::finish(); }), 0);
  ::close(full);
}

}  // namespace
