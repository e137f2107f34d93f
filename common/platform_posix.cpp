// The platform layer on a POSIX system: standard input and output are the
// descriptors 0 and 1.

#include "common/platform.hpp"
#include "common/platform_shared.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <sys/uio.h>
#include <unistd.h>

// The first byte of the program's image, as the linker places it.
extern "C" const char __executable_start[];

namespace rt::platform {

void start() {
  // A reader that went away shows as EPIPE on the write, and a file grown to
  // the process's file-size limit as EFBIG: both are refused writes, and
  // reported, not signals that end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// A descriptor left non-blocking (by whoever started the program, or by
// another program on the same terminal or pipe) answers a read with nothing
// there yet, or a write with no room yet, with EAGAIN (EWOULDBLOCK, where a
// system tells the two apart). That is no refusal: the call waits until the
// descriptor is ready and is made again, so that a run goes as on a
// blocking descriptor. The descriptor keeps its mode, which whoever shares
// it may count on.
bool must_wait(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// 0, or the error of a wait that the system refused. Whatever poll says of
// the descriptor (ready, its other end closed, an error on it), the call
// made again says it too, with the code a blocking descriptor gives.
int wait_until_ready(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

ReadResult read_input(char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, n);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    const int error = errno;
    if (error == EINTR) continue;
    if (!must_wait(error)) return {0, error};
    if (const int refused = wait_until_ready(STDIN_FILENO, POLLIN); refused != 0) return {0, refused};
  }
}

WriteResult write_output(const Bytes* parts, std::size_t count) {
  iovec vectors[kWriteParts];
  const auto used = static_cast<int>(
      detail::gather(parts, count, vectors, [](Bytes part) { return iovec{const_cast<char*>(part.data), part.size}; }));
  if (used == 0) return {0, 0};
  for (;;) {
    const ssize_t done = ::writev(STDOUT_FILENO, vectors, used);
    if (done >= 0) return {static_cast<std::size_t>(done), 0};
    const int error = errno;
    if (error == EINTR) continue;
    if (!must_wait(error)) return {0, error};
    if (const int refused = wait_until_ready(STDOUT_FILENO, POLLOUT); refused != 0) return {0, refused};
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

namespace {

std::size_t page_size() {
  static const std::size_t size = [] {
    const long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
  }();
  return size;
}

std::size_t region_size(std::size_t n) { return detail::region_size(n, page_size()); }

// A long line then costs a few hundred page faults rather than one per 4 KiB.
void prefer_large_pages([[maybe_unused]] Region r) {
#if defined(MADV_HUGEPAGE)
  if (r.size >= kLargePage) ::madvise(r.data, r.size, MADV_HUGEPAGE);
#endif
}

}  // namespace

Region map_region(std::size_t n) {
  const std::size_t size = region_size(n);
  if (size == 0) return {nullptr, 0};
  // Large: kLargePage more than needed, then the parts before the first
  // boundary and after the region go back.
  const std::size_t slack = size >= kLargePage ? kLargePage : 0;
  if (size > SIZE_MAX - slack) return {nullptr, 0};
  void* const got = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) return {nullptr, 0};
  const auto start = reinterpret_cast<std::uintptr_t>(got);
  const std::uintptr_t aligned = slack == 0 ? start : (start + slack - 1) / slack * slack;
  if (aligned > start) ::munmap(got, aligned - start);
  if (const std::uintptr_t end = start + size + slack; aligned + size < end) {
    ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  }
  const Region r{reinterpret_cast<char*>(aligned), size};
  prefer_large_pages(r);
  return r;
}

Region grow_region(Region r, std::size_t n) {
  const std::size_t size = region_size(n);
  if (size == 0) return {nullptr, 0};
  if (size <= r.size) return r;
#if defined(MREMAP_MAYMOVE)
  if (::mremap(r.data, r.size, size, 0) != MAP_FAILED) {
    const Region grown{r.data, size};
    prefer_large_pages(grown);
    return grown;
  }
  // Elsewhere, at addresses the system chooses: the pages move, and only the
  // growth is new address space. The system places a mapping of whole large
  // pages on a large-page boundary (Linux 6.7 on); where it did not, the
  // region moves once more onto a fresh one that is, if there is room for
  // both at once.
  void* const moved = ::mremap(r.data, r.size, size, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return {nullptr, 0};
  Region grown{static_cast<char*>(moved), size};
  if (reinterpret_cast<std::uintptr_t>(moved) % kLargePage != 0 && size >= kLargePage) {
    const Region fresh = map_region(size);
    if (fresh.data != nullptr) {
      if (::mremap(grown.data, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, fresh.data) != MAP_FAILED) {
        grown = fresh;
      } else {
        unmap_region(fresh);
      }
    }
  }
  prefer_large_pages(grown);
  return grown;
#else
  return detail::grow_by_copy(r, size);
#endif
}

std::size_t region_growth(std::size_t size) {
#if defined(MREMAP_MAYMOVE)
  return size / 8 > kLargePage ? size / 8 : kLargePage;
#else
  return detail::doubling_growth(size);
#endif
}

Region shrink_region(Region r, std::size_t n) {
  const std::optional<std::size_t> keep = detail::shrink_keeps(r, n, page_size());
  if (!keep) return r;
  ::munmap(r.data + *keep, r.size - *keep);
  return *keep == 0 ? Region{nullptr, 0} : Region{r.data, *keep};
}

void unmap_region(Region r) {
  if (r.data != nullptr) ::munmap(r.data, r.size);
}

int out_of_memory_code() { return ENOMEM; }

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
