// The platform layer on a POSIX system: standard input and output are the
// descriptors 0 and 1.

#include "common/platform.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <sys/uio.h>
#include <unistd.h>

// The first byte of the program's image, as the linker places it.
extern "C" const char __executable_start[];

namespace rt::platform {

void start() {
  // A reader that went away shows as EPIPE on the write, and is reported.
  std::signal(SIGPIPE, SIG_IGN);
}

ReadResult read_input(char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, n);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

WriteResult write_output(Bytes first, Bytes second) {
  iovec parts[2];
  int count = 0;
  if (first.size != 0) parts[count++] = {const_cast<char*>(first.data), first.size};
  if (second.size != 0) parts[count++] = {const_cast<char*>(second.data), second.size};
  if (count == 0) return {0, 0};
  for (;;) {
    const ssize_t done = ::writev(STDOUT_FILENO, parts, count);
    if (done >= 0) return {static_cast<std::size_t>(done), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool output_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

std::optional<std::uint64_t> input_file_left() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (at < 0 || st.st_size < at) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size - at);
}

// A long line then costs a few hundred page faults rather than one per 4 KiB.
void prefer_large_pages(void* p, std::size_t n) {
#if defined(MADV_HUGEPAGE)
  const long size = ::sysconf(_SC_PAGESIZE);
  if (size <= 0) return;
  const auto page = static_cast<std::uintptr_t>(size);
  const auto from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

// The monotonic clock in nanoseconds is the high-resolution counter.
std::uint32_t clock_seed() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
    const auto nanoseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000U + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<std::uint32_t>(nanoseconds);
  }
  // Clock ticks since system start, in milliseconds.
  tms unused{};
  const clock_t ticks = ::times(&unused);
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (ticks == static_cast<clock_t>(-1) || per_second <= 0) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) * 1000U / static_cast<std::uint64_t>(per_second));
}

std::uint32_t image_offset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(__executable_start));
}

void exit_now(int status) { ::_exit(status); }

}  // namespace rt::platform
