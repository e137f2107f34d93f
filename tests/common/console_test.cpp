// The flushing rule of write statements, watched from the reading end of
// standard output. Each case runs in a child process whose standard output
// is a pipe or a terminal, since the console belongs to the process.

#include "common/console.hpp"

#include "tests/support/fd.hpp"

#include <cstdlib>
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

}  // namespace
