#include "common/output.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "common/input.hpp"
#include "tests/support/output_state.hpp"
#include "support/fd.hpp"

namespace {

// Reads a pipe to its end on a thread of its own, slowly, with SIGALRM
// blocked so that the interruptions fall on the thread under test.
class SlowReader {
 public:
  explicit SlowReader(int fd)
      : thread_([this, fd] {
          sigset_t alarm;
          sigemptyset(&alarm);
          sigaddset(&alarm, SIGALRM);
          pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
          char chunk[4096];
          for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got_.append(chunk, static_cast<std::size_t>(n));
            if (got_.size() % (256 * 1024) < sizeof chunk) ::usleep(2000);
          }
        }) {}
  std::string finish() {
    thread_.join();
    return got_;
  }

 private:
  std::string got_;
  std::thread thread_;
};

// A timer that interrupts blocking system calls every `microseconds`: the
// handler is installed without SA_RESTART, so they fail with EINTR or
// return short counts.
class Interruptions {
 public:
  explicit Interruptions(long microseconds) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGALRM, &action, &previous_);
    const itimerval every{{0, microseconds}, {0, microseconds}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
};

std::string noise(std::size_t n) {
  std::mt19937 gen(11);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Standard output is the test's own: every check waits until it is back.

TEST(Output, GatheredWriteKeepsPendingBytesFirst) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SlowReader reader(fds[0]);
  const std::string big = noise(3 * 1024 * 1024);
  int error = -1;
  {
    const support::Redirect stdout_to(1, fds[1]);
    rt::Output out(4096);
    out.append("pending ");
    out.append('!');
    out.append(big);  // larger than the buffer: goes out with what waits
    out.append("\r\n");
    out.flush();
    error = out.error();
  }
  ::close(fds[1]);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(reader.finish() == "pending !" + big + "\r\n");
  ::close(fds[0]);
}

// Long pieces are held where they stand, not copied, and go out at the flush
// with the buffer's bytes around them in one gathered write: a socket that
// keeps each write a message of its own receives one message.
TEST(Output, HeldPiecesGoOutInOneGatheredWrite) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  std::string head = noise(10000);
  std::string tail = noise(20000);
  int error = -1;
  bool held = false;
  std::size_t pending = 0;
  {
    const support::Redirect stdout_to(1, fds[1]);
    rt::Output out(4096);
    out.append("Resultat:\r\n");
    out.append(head);  // larger than the buffer: held
    out.append('.');
    out.append(tail);
    out.append("\r\n");
    held = out.holding();
    pending = testsupport::pending(out);
    // Held, not copied: what the pieces hold at the flush goes out.
    head[0] = 'H';
    tail[0] = 'T';
    out.flush();
    error = out.error();
    EXPECT_FALSE(out.holding());
  }
  EXPECT_TRUE(held);
  EXPECT_EQ(pending, 14u);  // only the short pieces were copied
  EXPECT_EQ(error, 0);
  std::string message(64 * 1024, '\0');
  const ssize_t n = ::recv(fds[0], message.data(), message.size(), MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  message.resize(static_cast<std::size_t>(n));
  EXPECT_TRUE(message == "Resultat:\r\n" + head + "." + tail + "\r\n");
  EXPECT_LT(::recv(fds[0], message.data(), 1, MSG_DONTWAIT), 0);  // no second message
  ::close(fds[0]);
  ::close(fds[1]);
}

// More long pieces than are held at once: the first ones go out before the
// next is held, in order.
TEST(Output, ManyHeldPiecesKeepTheirOrder) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SlowReader reader(fds[0]);
  std::vector<std::string> pieces;
  for (int k = 0; k < 11; ++k) pieces.push_back(noise(3000 + k));
  std::string expect;
  int error = -1;
  {
    const support::Redirect stdout_to(1, fds[1]);
    rt::Output out(4096);
    for (const std::string& p : pieces) {
      out.append(p);
      out.append(',');
      expect += p + ",";
    }
    out.flush();
    error = out.error();
  }
  ::close(fds[1]);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(reader.finish() == expect);
  ::close(fds[0]);
}

TEST(Output, InterruptedAndPartialWritesAreCompleted) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SlowReader reader(fds[0]);
  const std::string big = noise(8 * 1024 * 1024);
  int error = -1;
  {
    Interruptions timer(500);
    const support::Redirect stdout_to(1, fds[1]);
    rt::Output out;
    for (std::size_t at = 0; at < big.size(); at += 100000) out.append(std::string_view(big).substr(at, 100000));
    out.flush();
    error = out.error();
  }
  ::close(fds[1]);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(reader.finish() == big);
  ::close(fds[0]);
}

TEST(Output, RefusedWriteDropsItsBytesAndKeepsTheCode) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  int first = 0;
  std::size_t pending = 1;
  int later = 0;
  {
    const support::Redirect stdout_to(1, fd);
    rt::Output out(16);
    out.append("0123456789");
    out.flush();
    first = out.error();
    pending = testsupport::pending(out);
    out.append("more");
    out.flush();
    later = out.error();
  }
  ::close(fd);
  EXPECT_EQ(first, ENOSPC);
  EXPECT_EQ(pending, 0u);
  EXPECT_EQ(later, ENOSPC);  // the first failure stays
}

TEST(Input, InterruptedReadsAreRetried) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string line = noise(2 * 1024 * 1024);
  std::string clean;
  for (const char c : line) clean += (c == '\n' || c == '\r' || c == 26) ? 'x' : c;
  std::thread writer([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    const std::string all = clean + "\nnext\n";
    for (std::size_t at = 0; at < all.size(); at += 50000) {
      const std::string_view piece = std::string_view(all).substr(at, 50000);
      if (!support::write_all(fds[1], piece)) break;  // the reading side gave up
      ::usleep(1000);
    }
    ::close(fds[1]);
  });
  rt::Line got;
  rt::Line next;
  int error = 0;
  {
    Interruptions timer(300);
    const support::Redirect stdin_from(0, fds[0]);
    rt::Input in;
    in.read_line(got);
    in.skip_line();
    in.read_line(next);
    error = in.error();
  }
  ::close(fds[0]);
  writer.join();
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(got == clean);
  EXPECT_EQ(next.view(), "next");
}

}  // namespace
