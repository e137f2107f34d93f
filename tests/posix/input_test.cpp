/*
 * Checks how rt::Input splits standard input into words and lines, whatever the buffer's capacity
 * and whether the bytes come from a file or a pipe. Bytes makes the source; InputOn::with puts it
 * on descriptor 0, builds an Input of the parameter's capacity and hands it to the test's lambda.
 * The lambdas move forward through the text: skip_blanks finds a word, word takes it, read_line
 * takes a line up to its break and skip_line steps past that break. The InputRefused tests put a
 * directory or nothing on descriptor 0 and expect an error code.
 */
#include "common/input.hpp"
#include "common/line_access.hpp"
#include "common/platform.hpp"

#include "support/fd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// A source of bytes for an Input, put onto standard input: a regular file
// or a pipe fed by a thread.
class Bytes {
 public:
  Bytes(const std::string& bytes, bool pipe) {
    if (pipe) {
      int fds[2];
      EXPECT_EQ(::pipe(fds), 0);
      fd_ = fds[0];
      // A pipe holds a limited number of bytes, so writing megabytes here before anyone reads
      // would block for good. The thread owns the write end and a copy of the bytes, and its close
      // is what gives the reader an end of input.
      feeder_ = std::thread([w = fds[1], bytes] {
        support::write_all(w, bytes);
        ::close(w);
      });
    } else {
      fd_ = support::memory_file(bytes);
      EXPECT_GE(fd_, 0);
    }
  }
  // The read end is closed before the join: a feeder still waiting for room in the pipe, as when a
  // test stops early, would otherwise keep the join waiting forever.
  ~Bytes() {
    ::close(fd_);
    if (feeder_.joinable()) feeder_.join();
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::thread feeder_;
};

struct Source {
  std::size_t capacity;
  bool pipe;
};

// A source as its tests are named: the buffer's capacity and the kind.
void PrintTo(const Source& s, std::ostream* os) { *os << s.capacity << (s.pipe ? " pipe" : " file"); }

class InputOn : public ::testing::TestWithParam<Source> {
 protected:
  // Runs f on an Input reading `bytes` from standard input.
  template <class F>
  void with(const std::string& bytes, F f) {
    // Destruction runs backwards through these three: the Input goes first, then descriptor 0 is
    // given back, and the source is closed last.
    Bytes source(bytes, GetParam().pipe);
    const support::Redirect stdin_from(0, source.fd());
    rt::Input in(GetParam().capacity);
    f(in);
  }
};

std::string line_of(rt::Input& in, std::size_t keep = rt::kWholeLine) {
  rt::Line s;
  in.read_line(s, keep);
  return std::string(s.view());
}

TEST_P(InputOn, WordsAcrossBlankLines) {
  with(" \t\r\n\n\x01\x1f  123 456\n-7\n", [](rt::Input& in) {
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "123");
    in.skip_line();
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "-7");
    in.skip_line();
    EXPECT_FALSE(in.skip_blanks());
    EXPECT_EQ(in.error(), 0);
  });
}

TEST_P(InputOn, WordLimitLeavesTheRest) {
  const std::string word = std::string(32, '1') + "23456789";
  with(word + " x\n", [&](rt::Input& in) {
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), word.substr(0, 32));
    EXPECT_EQ(in.word(32), "23456789");
    EXPECT_EQ(in.word(32), "");  // the blank ends it and stays
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "x");
  });
}

TEST_P(InputOn, WordEndsAtAnyControlCharacter) {
  // The literal is split because \x takes as many hex digits as follow, so \x0734 would be one
  // character. The s suffix keeps the zero byte, at which a plain C string would end.
  with("12\x07" "34\x00" "5 6"s, [](rt::Input& in) {
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "12");
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "34");
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "5");
  });
}

TEST_P(InputOn, LineDropsEveryCarriageReturn) {
  with("ab\rc\r\r\nrest\r\n\rlast", [](rt::Input& in) {
    EXPECT_EQ(line_of(in), "abc");
    in.skip_line();
    EXPECT_EQ(line_of(in), "rest");
    in.skip_line();
    EXPECT_EQ(line_of(in), "last");
    in.skip_line();
    EXPECT_EQ(line_of(in), "");
  });
}

TEST_P(InputOn, LineKeepsEveryOtherByte) {
  std::string all;
  for (int c = 0; c < 256; ++c)
    if (c != '\n' && c != '\r' && c != 26) all += static_cast<char>(c);
  with(all + "\n", [&](rt::Input& in) {
    EXPECT_EQ(line_of(in), all);
  });
}

TEST_P(InputOn, LineBreakStaysForSkipLine) {
  with("one\ntwo\n", [](rt::Input& in) {
    EXPECT_EQ(line_of(in), "one");
    EXPECT_EQ(line_of(in), "");  // still at the same LF
    in.skip_line();
    EXPECT_EQ(line_of(in), "two");
  });
}

TEST_P(InputOn, KeepLimitsTheLineButReadsItAll) {
  with("abcdefghijklmnop\nxyz\n", [](rt::Input& in) {
    EXPECT_EQ(line_of(in, 3), "abc");
    in.skip_line();
    EXPECT_EQ(line_of(in, 10), "xyz");
  });
}

TEST_P(InputOn, SkipLineStopsAfterLfNotCr) {
  with("a\rb\nc", [](rt::Input& in) {
    in.skip_line();
    EXPECT_EQ(line_of(in), "c");
    in.skip_line();
    in.skip_line();
    EXPECT_FALSE(in.skip_blanks());
  });
}

TEST_P(InputOn, CtrlZEndsTheInputForGood) {
  with("  \x1a 5\n6\n", [](rt::Input& in) { EXPECT_FALSE(in.skip_blanks()); });
  with("12\x1a" "34\n", [](rt::Input& in) {
    ASSERT_TRUE(in.skip_blanks());
    EXPECT_EQ(in.word(32), "12");
    EXPECT_FALSE(in.skip_blanks());
  });
  // The Ctrl+Z is not stepped over: skip_line does not get past it, so neither cd nor the line ef
  // is reached.
  with("ab\x1a" "cd\nef\n", [](rt::Input& in) {
    EXPECT_EQ(line_of(in), "ab");
    in.skip_line();
    EXPECT_EQ(line_of(in), "");
    EXPECT_FALSE(in.skip_blanks());
  });
  with("skip me\x1a" "\nnot\n", [](rt::Input& in) {
    in.skip_line();
    EXPECT_EQ(line_of(in), "");
    EXPECT_FALSE(in.skip_blanks());
  });
}

TEST_P(InputOn, LongLinesWhole) {
  std::mt19937 gen(3);
  std::string line;
  std::string expect;
  for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) {
    char c = static_cast<char>(gen() % 256);
    // LF and Ctrl+Z would end the line early, so they are replaced; a CR stays in the input and is
    // left out of expect.
    if (c == '\n' || c == 26) c = 'n';
    line += c;
    if (c != '\r') expect += c;
  }
  // 70000 bytes exceed the largest capacity tested, 65536, and this last line ends with the input
  // instead of an LF.
  with(line + "\r\nnext\n" + std::string(70000, 'z'), [&](rt::Input& in) {
    const std::string got = line_of(in);
    ASSERT_EQ(got.size(), expect.size());
    EXPECT_TRUE(got == expect);
    in.skip_line();
    EXPECT_EQ(line_of(in), "next");
    in.skip_line();
    EXPECT_EQ(line_of(in), std::string(70000, 'z'));
  });
}

// However a long line grew, what it holds past its bytes goes back: no more
// than the large page its last byte stands in.
TEST_P(InputOn, ALongLineKeepsNoMoreMemoryThanItsBytes) {
  constexpr std::size_t kPage = rt::platform::kLargePage;
  const std::string body(5 * kPage + 17, 'q');
  with(body + "\nnext\n", [&](rt::Input& in) {
    rt::Line line;
    in.read_line(line);
    EXPECT_TRUE(line.view() == body);
    // Five large pages and 17 bytes end inside the sixth page, hence the bound of 6 * kPage.
    EXPECT_LE(rt::detail::LineAccess::capacity(line), 6 * kPage);
    in.skip_line();
    EXPECT_EQ(line_of(in), "next");
  });
}

TEST_P(InputOn, LongLineEndingAtCtrlZ) {
  const std::string body(2 * 1024 * 1024, 'q');
  with(body + "\x1a" + "more\n", [&](rt::Input& in) {
    EXPECT_TRUE(line_of(in) == body);
    in.skip_line();
    EXPECT_FALSE(in.skip_blanks());
  });
}

// With a capacity of 1 or 3 bytes, even a short line is longer than the buffer.
INSTANTIATE_TEST_SUITE_P(Capacities, InputOn,
                         ::testing::Values(Source{1, false}, Source{3, false}, Source{7, true}, Source{4096, true},
                                           Source{65536, false}, Source{65536, true}));

TEST(InputRefused, DirectoryIsAnErrorNotTheEnd) {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  {
    const support::Redirect stdin_from(0, fd);
    rt::Input in;
    EXPECT_FALSE(in.skip_blanks());
    EXPECT_EQ(in.error(), EISDIR);
  }
  ::close(fd);
}

TEST(InputRefused, ClosedStandardInput) {
  const support::Redirect closed(0, -1);
  rt::Input in;
  rt::Line s;
  in.read_line(s);
  EXPECT_EQ(in.error(), EBADF);
}

}  // namespace
