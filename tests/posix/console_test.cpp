// The flushing rule of write statements and the end of the run, watched from
// the reading end of standard output. Each case runs in a child process whose
// standard output is a pipe, a terminal or /dev/full, since the console
// belongs to the process.

#include "common/console.hpp"
#include "common/platform.hpp"

#include "support/fd.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sanitizer.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <gtest/gtest.h>
#include <pty.h>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using support::read_all;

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

// The report after what is pending: the code's last digit the 17th
// character, the address of the call site relative to the program's image
// as the 29th to 21st.
TEST(RuntimeErrorReport, CodeAndAddressStandInTheirColumns) {
  struct Case {
    rt::Fault fault;
    std::uint32_t offset;
    const char* text;
  };
  const Case cases[] = {
      {rt::system_fault(9), 0x0040A1B2u, "Runtime error   9 at 0040A1B2\r\n"},
      {rt::system_fault(28), 0xDEADBEEFu, "Runtime error  28 at DEADBEEF\r\n"},
      {rt::Fault::malformed_number, 0x12u, "Runtime error 106 at 00000012\r\n"},
      {rt::Fault::invalid_operation, 0x1234u, "Runtime error 207 at 00001234\r\n"},
      {rt::system_fault(255), 0xFFFFFFFFu, "Runtime error 255 at FFFFFFFF\r\n"},
      {rt::system_fault(256), 0u, "Runtime error   1 at 00000000\r\n"},
  };
  // The address whose offset in the image is c.offset: only the low 32 bits
  // of an address count.
  const std::uint32_t image_start = 0u - rt::platform::image_offset(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const auto* address = reinterpret_cast<const void*>(std::uintptr_t{image_start + c.offset});
    const int status = exit_status(out[1], [&] {
      rt::write("Vvedite S: ");
      rt::writeln("pending");
      rt::fail(c.fault, rt::CallSite(address));
    });
    ::close(out[1]);
    EXPECT_EQ(status, rt::code_of(c.fault));
    EXPECT_EQ(read_all(out[0]), std::string("Vvedite S: pending\r\n") + c.text);
    ::close(out[0]);
  }
}

// The address space this process has mapped now, in bytes.
std::uint64_t mapped_now() {
  unsigned long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::abort();
  std::fclose(statm);
  return std::uint64_t{pages} * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Memory the system refuses ends the run with the report of its
// out-of-memory code, after what was pending: for a Line of the program
// (a copy, a longer line) under a limit of the address space, and for an
// allocation of the program's own that no system could give.
TEST(OutOfMemory, EndsTheRunWithTheReport) {
  if (!testsupport::kAddressSpaceLimitHolds) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  const auto no_room_for = [](std::size_t size) {
    const rlimit limit{static_cast<rlim_t>(mapped_now() + size / 2), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  const std::function<void()> cases[] = {
      [&] {
        const rt::Line line(std::string(32 << 20, 'a'));
        rt::writeln("pending");
        no_room_for(line.size());
        const rt::Line copy = line;
      },
      [&] {
        rt::Line line("abc");
        rt::writeln("pending");
        no_room_for(32 << 20);
        line.resize(32 << 20);
      },
      [] {
        rt::writeln("pending");
        // More than any address space holds (tests/posix/platform_test.cpp).
        // The size is read at run time, so that the compiler does not
        // warn of an object larger than the address space (as on i686).
        const std::size_t volatile too_much = sizeof(std::size_t) >= 8 ? SIZE_MAX / 4 + 1 : SIZE_MAX / 32 * 31;
        void* volatile p = ::operator new(too_much);
        ::operator delete(p);
      },
  };
  for (const auto& body : cases) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const int status = exit_status(out[1], body);
    ::close(out[1]);
    const std::string bytes = read_all(out[0]);
    ::close(out[0]);
    EXPECT_EQ(status, ENOMEM);
    ASSERT_TRUE(bytes.starts_with("pending\r\n")) << testsupport::shown(bytes);
    EXPECT_TRUE(testsupport::is_report(bytes.substr(9), ENOMEM)) << testsupport::shown(bytes);
  }
}

}  // namespace
