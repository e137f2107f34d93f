// The platform layer on its own, over standard input and output put onto
// pipes, files, terminals and refusing descriptors. Standard output is the
// test's own: every check waits until it is back.

#include "common/platform.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/output_state.hpp"
#include "support/fd.hpp"

namespace {

using rt::platform::Bytes;
using support::Redirect;

TEST(ReadInput, GivesBytesThenTheEnd) {
  const int fd = support::filled_pipe("abcde");
  ASSERT_GE(fd, 0);
  char into[8] = {};
  rt::platform::ReadResult first{};
  rt::platform::ReadResult second{};
  {
    const Redirect stdin_from(0, fd);
    first = rt::platform::read_input(into, 3);
    // Five bytes are asked for and two are left: the read gives what is there instead of waiting
    // to fill the buffer. The third read returns 0 bytes with error 0, which is how the end
    // differs from a failure.
    second = rt::platform::read_input(into + 3, 5);
    const rt::platform::ReadResult end = rt::platform::read_input(into, 8);
    EXPECT_EQ(end.bytes, 0u);
    EXPECT_EQ(end.error, 0);
  }
  ::close(fd);
  EXPECT_EQ(first.bytes, 3u);
  EXPECT_EQ(second.bytes, 2u);
  EXPECT_EQ(first.error + second.error, 0);
  EXPECT_EQ(std::string(into, 5), "abcde");
}

TEST(ReadInput, RefusedReadsGiveTheSystemCode) {
  char into[4];
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  {
    const Redirect stdin_from(0, directory);
    const rt::platform::ReadResult r = rt::platform::read_input(into, sizeof into);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_EQ(r.error, EISDIR);
  }
  ::close(directory);
  const Redirect closed(0, -1);
  const rt::platform::ReadResult r = rt::platform::read_input(into, sizeof into);
  EXPECT_EQ(r.bytes, 0u);
  EXPECT_EQ(r.error, EBADF);
}

TEST(WriteOutput, GathersFirstThenSecond) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  rt::platform::WriteResult both{};
  rt::platform::WriteResult only_second{};
  rt::platform::WriteResult only_first{};
  rt::platform::WriteResult nothing{};
  {
    const Redirect stdout_to(1, fds[1]);
    both = testsupport::write_output(Bytes{"head ", 5}, Bytes{"tail", 4});
    // An empty part may have a null pointer; when both parts are empty the call reports 0 bytes
    // and no error.
    only_second = testsupport::write_output(Bytes{nullptr, 0}, Bytes{"|2", 2});
    only_first = testsupport::write_output(Bytes{"|1", 2}, Bytes{nullptr, 0});
    nothing = testsupport::write_output(Bytes{nullptr, 0}, Bytes{nullptr, 0});
  }
  ::close(fds[1]);
  // read_all needs the pipe's end, which comes once no write end is open: the Redirect has to be
  // gone and fds[1] closed by now, or this would wait forever.
  EXPECT_EQ(support::read_all(fds[0]), "head tail|2|1");
  ::close(fds[0]);
  EXPECT_EQ(both.bytes, 9u);
  EXPECT_EQ(only_second.bytes, 2u);
  EXPECT_EQ(only_first.bytes, 2u);
  EXPECT_EQ(nothing.bytes, 0u);
  EXPECT_EQ(both.error + only_second.error + only_first.error + nothing.error, 0);
}

// A list of parts, empty ones among them, goes out in order in one write.
TEST(WriteOutput, GathersAListOfParts) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The lengths 1 + 0 + 2 + 0 + 1 + 3 + 2 make the 9 bytes expected below; the empty parts come
  // both with a null pointer and with a valid one.
  const Bytes parts[] = {{"a", 1}, {nullptr, 0}, {"bc", 2}, {"", 0}, {".", 1}, {"def", 3}, {"\r\n", 2}};
  rt::platform::WriteResult done{};
  {
    const Redirect stdout_to(1, fds[1]);
    done = rt::platform::write_output(parts, std::size(parts));
  }
  ::close(fds[1]);
  EXPECT_EQ(support::read_all(fds[0]), "abc.def\r\n");
  ::close(fds[0]);
  EXPECT_EQ(done.bytes, 9u);
  EXPECT_EQ(done.error, 0);
}

TEST(WriteOutput, RefusedWritesGiveTheSystemCode) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  rt::platform::WriteResult on_full{};
  rt::platform::WriteResult on_closed{};
  {
    const Redirect stdout_to(1, full);
    on_full = testsupport::write_output(Bytes{"x", 1}, Bytes{"y", 1});
  }
  ::close(full);
  {
    const Redirect closed(1, -1);
    on_closed = testsupport::write_output(Bytes{"x", 1}, Bytes{nullptr, 0});
  }
  EXPECT_EQ(on_full.bytes, 0u);
  EXPECT_EQ(on_full.error, ENOSPC);
  EXPECT_EQ(on_closed.bytes, 0u);
  EXPECT_EQ(on_closed.error, EBADF);
}

// Standard input and output on pipes left non-blocking: a read before the
// bytes come, and a write into a full pipe, wait for the other end and go on
// (the end-to-end tests show the programs doing so); the descriptors keep
// their mode, which another program on them may count on.
bool non_blocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

TEST(NonBlocking, AReadWaitsForTheBytesAndTheModeStays) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  std::thread writer([fd = fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    support::write_all(fd, "late");
    ::close(fd);
  });
  char into[8] = {};
  rt::platform::ReadResult got{};
  bool still_non_blocking = false;
  {
    const Redirect stdin_from(0, fds[0]);
    got = rt::platform::read_input(into, sizeof into);
    still_non_blocking = non_blocking(0);
  }
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(std::string(into, got.bytes), "late");
  EXPECT_TRUE(still_non_blocking);
}

TEST(NonBlocking, AWriteToAFullPipeWaitsForRoomAndTheModeStays) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string filled;
  while (true) {
    const std::string chunk(4096, 'f');
    const ssize_t n = ::write(fds[1], chunk.data(), chunk.size());
    if (n <= 0) break;
    filled.append(chunk, 0, static_cast<std::size_t>(n));
  }
  ASSERT_EQ(errno, EAGAIN);
  std::string drained;
  std::thread reader([fd = fds[0], &drained] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    drained = support::read_all(fd);
  });
  rt::platform::WriteResult done{};
  bool still_non_blocking = false;
  {
    const Redirect stdout_to(1, fds[1]);
    done = testsupport::write_output(Bytes{"more", 4}, Bytes{nullptr, 0});
    still_non_blocking = non_blocking(1);
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(done.error, 0);
  EXPECT_EQ(done.bytes, 4u);
  EXPECT_TRUE(drained == filled + "more") << drained.size() << " bytes of " << filled.size() + 4;
  EXPECT_TRUE(still_non_blocking);
}

TEST(OutputIsConsole, OnlyOnATerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int file = support::memory_file("");
  ASSERT_GE(file, 0);
  // Each flag starts at the opposite of what is expected, so one that was not set fails its check.
  bool on_pipe = true;
  bool on_file = true;
  bool on_terminal = false;
  {
    const Redirect stdout_to(1, fds[1]);
    on_pipe = rt::platform::output_is_console();
  }
  {
    const Redirect stdout_to(1, file);
    on_file = rt::platform::output_is_console();
  }
  {
    const Redirect stdout_to(1, slave);
    on_terminal = rt::platform::output_is_console();
  }
  for (const int fd : {fds[0], fds[1], master, slave, file}) ::close(fd);
  EXPECT_FALSE(on_pipe);
  EXPECT_FALSE(on_file);
  EXPECT_TRUE(on_terminal);
}

TEST(InputFileLeft, TheBytesOfAFileNotReadYet) {
  const int file = support::memory_file("0123456789");
  ASSERT_GE(file, 0);
  {
    const Redirect stdin_from(0, file);
    // The count starts from the current read position: 10 bytes, less the 4 read, leaves 6. A pipe
    // has no such size and gives nullopt.
    EXPECT_EQ(rt::platform::input_file_left(), std::optional<std::uint64_t>(10));
    char into[4];
    ASSERT_EQ(rt::platform::read_input(into, sizeof into).bytes, 4u);
    EXPECT_EQ(rt::platform::input_file_left(), std::optional<std::uint64_t>(6));
  }
  ::close(file);
  const int pipe = support::filled_pipe("0123456789");
  ASSERT_GE(pipe, 0);
  {
    const Redirect stdin_from(0, pipe);
    EXPECT_EQ(rt::platform::input_file_left(), std::nullopt);
  }
  ::close(pipe);
}

// Regions: whole pages, zero-filled, large ones on a large-page boundary;
// growing keeps the bytes, shrinking keeps the first ones.
TEST(Regions, FreshRegionsAreZeroAndRoundedUp) {
  using rt::platform::kLargePage;
  for (const std::size_t n : {std::size_t{1}, std::size_t{4097}, kLargePage - 1, kLargePage, kLargePage + 1, 5 * kLargePage}) {
    const rt::platform::Region r = rt::platform::map_region(n);
    ASSERT_NE(r.data, nullptr) << n;
    EXPECT_GE(r.size, n);
    // The slack depends on the size asked for: below a large page it is under 64 KiB, from there
    // on under one large page. With kLargePage + 1 the region is 2 * kLargePage, a slack of
    // kLargePage - 1.
    EXPECT_LT(r.size - n, n >= kLargePage ? kLargePage : std::size_t{65536}) << n;
    if (n >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.data) % kLargePage, 0u) << n;
      EXPECT_EQ(r.size % kLargePage, 0u) << n;
    }
    EXPECT_EQ(r.data[0], 0);
    EXPECT_EQ(r.data[n - 1], 0);
    // The rounded-up tail belongs to the caller as well: it reads as zero and can be written.
    EXPECT_EQ(r.data[r.size - 1], 0);
    r.data[r.size - 1] = 'x';
    rt::platform::unmap_region(r);
  }
}

TEST(Regions, GrowingKeepsTheBytesAndShrinkingTheFirstOnes) {
  using rt::platform::kLargePage;
  rt::platform::Region r = rt::platform::map_region(100);
  ASSERT_NE(r.data, nullptr);
  std::size_t filled = 0;
  auto fill = [&] {
    // The pattern goes through 251 different values before it repeats, as 7 and 251 share no
    // factor. 251 does not divide a page size, so bytes shifted by one page would not match.
    for (; filled < r.size; ++filled) r.data[filled] = static_cast<char>(filled * 7 % 251);
  };
  auto kept = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (r.data[i] != static_cast<char>(i * 7 % 251)) return false;
    }
    return true;
  };
  fill();
  // A neighbour mapped right after the region now and then, so that it
  // cannot always grow where it stands.
  std::vector<rt::platform::Region> neighbours;
  for (const std::size_t n : {std::size_t{5000}, kLargePage, 3 * kLargePage, 8 * kLargePage, 8 * kLargePage + 1}) {
    neighbours.push_back(rt::platform::map_region(kLargePage));
    // r is replaced only after the check, since a failed growth leaves the old region in place.
    // The lambdas hold r by reference and so follow it to its new address.
    const rt::platform::Region grown = rt::platform::grow_region(r, n);
    ASSERT_NE(grown.data, nullptr) << n;
    EXPECT_GE(grown.size, n);
    r = grown;
    EXPECT_TRUE(kept(filled)) << n;
    EXPECT_EQ(r.data[r.size - 1], 0) << n;  // the new part is fresh
    if (r.size >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.data) % kLargePage, 0u) << n;
    }
    // This has to wait for the checks: fill writes the new part up to the last byte, which had to
    // be still zero above. It also moves filled on for the next round.
    fill();
  }
  // kLargePage + 10 bytes round up to two large pages; the next shrink asks for 10 bytes and must
  // end below one large page.
  r = rt::platform::shrink_region(r, kLargePage + 10);
  EXPECT_EQ(r.size, 2 * kLargePage);
  EXPECT_TRUE(kept(r.size));
  r = rt::platform::shrink_region(r, 10);
  EXPECT_GE(r.size, 10u);
  EXPECT_LT(r.size, kLargePage);
  EXPECT_TRUE(kept(r.size));
  // Shrinking to 0 leaves no region, so r is not unmapped below as the neighbours are.
  EXPECT_EQ(rt::platform::shrink_region(r, 0).data, nullptr);
  for (const rt::platform::Region& n : neighbours) rt::platform::unmap_region(n);
}

// More than the address space holds: no region, and the one that was to
// grow stays as it was. A 64-bit process has far less than 2^62 bytes of
// addresses; a 32-bit one on a 64-bit system has nearly all 4 GiB, but not
// 31/32 of them beside the program and its stack.
TEST(Regions, WhatTheSystemCannotGiveIsNoRegion) {
  constexpr std::size_t kTooMuch = sizeof(std::size_t) >= 8 ? SIZE_MAX / 4 + 1 : SIZE_MAX / 32 * 31;
  EXPECT_EQ(rt::platform::map_region(kTooMuch).data, nullptr);
  // Rounding SIZE_MAX up to whole pages would wrap around to 0, so such a size has to be refused,
  // not mapped as an empty region.
  EXPECT_EQ(rt::platform::map_region(SIZE_MAX).data, nullptr);
  rt::platform::Region r = rt::platform::map_region(10);
  ASSERT_NE(r.data, nullptr);
  r.data[9] = 'k';
  const rt::platform::Region grown = rt::platform::grow_region(r, kTooMuch);
  EXPECT_EQ(grown.data, nullptr);
  EXPECT_EQ(grown.size, 0u);
  // After a failed growth the old region still belongs to the caller, who has to unmap it.
  EXPECT_EQ(r.data[9], 'k');
  rt::platform::unmap_region(r);
  EXPECT_EQ(rt::platform::out_of_memory_code(), ENOMEM);
}

TEST(ClockSeed, FollowsTheNanosecondClock) {
  // Consecutive readings differ, and move forward by a small amount (modulo 2^32).
  const std::uint32_t a = rt::platform::clock_seed();
  const std::uint32_t b = rt::platform::clock_seed();
  EXPECT_NE(a, b);
  // Unsigned subtraction stays right when the clock wraps between the readings: from 0xFFFFFFF0 to
  // 0x10 gives 32. The bound is 100 ms in nanoseconds.
  EXPECT_LT(static_cast<std::uint32_t>(b - a), 100'000'000U);
}

}  // namespace
