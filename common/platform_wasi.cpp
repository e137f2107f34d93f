// The platform layer on WASI: standard input and output are the descriptors
// 0 and 1 of the WASI calls (wasi-libc's <wasi/api.h>), and a refused call
// gives WASI's own error number. There are no signals to set up, memory
// comes from the heap, and the process ends through proc_exit.

#include "common/platform.hpp"
#include "common/platform_shared.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <wasi/api.h>

namespace rt::platform {

namespace {

constexpr __wasi_fd_t kInput = 0;
constexpr __wasi_fd_t kOutput = 1;

}  // namespace

// A reader of standard output that went away is a refused write (EPIPE)
// already: WASI has no signals.
void start() {}

namespace {

// A descriptor left non-blocking answers a read with nothing there yet, or a
// write with no room yet, with AGAIN. That is no refusal: the call waits
// until the descriptor is ready and is made again, so that a run goes as on
// a blocking descriptor; the descriptor keeps its mode, which whoever shares
// it may count on.
//
// The wait is on the descriptor itself: poll_oneoff with an fd_read or
// fd_write subscription, which node's WASI serves. Whatever the wait ends
// with, the call made again says how the descriptor stands: node's WASI
// gives EIO for a pipe whose reader went away, where the write says EPIPE,
// as on a blocking pipe. A runtime that cannot wait on the descriptor
// (poll_oneoff or its event says so, and the call still says AGAIN; a
// page's shim may serve only the clock) is waited for a millisecond at a
// time instead, on the monotonic clock.
class Wait {
 public:
  Wait(__wasi_fd_t fd, __wasi_eventtype_t type) : fd_(fd), type_(type) {}

  // SUCCESS, or the error of a wait on the clock that the runtime refused.
  __wasi_errno_t operator()() {
    __wasi_subscription_t until{};
    if (!on_the_clock_) {
      until.u.tag = type_;
      if (type_ == __WASI_EVENTTYPE_FD_READ) {
        until.u.u.fd_read.file_descriptor = fd_;
      } else {
        until.u.u.fd_write.file_descriptor = fd_;
      }
    } else {
      until.u.tag = __WASI_EVENTTYPE_CLOCK;
      until.u.u.clock = {__WASI_CLOCKID_MONOTONIC, kMillisecond, 0, 0};
    }
    for (;;) {
      __wasi_event_t event{};
      __wasi_size_t events = 0;
      const __wasi_errno_t error = __wasi_poll_oneoff(&until, &event, 1, &events);
      if (error == __WASI_ERRNO_INTR) continue;
      const bool refused = error != __WASI_ERRNO_SUCCESS || (events == 1 && event.error != __WASI_ERRNO_SUCCESS);
      if (!refused) return __WASI_ERRNO_SUCCESS;
      if (on_the_clock_) return error != __WASI_ERRNO_SUCCESS ? error : event.error;
      on_the_clock_ = true;
      return __WASI_ERRNO_SUCCESS;
    }
  }

 private:
  static constexpr __wasi_timestamp_t kMillisecond = 1000000;
  __wasi_fd_t fd_;
  __wasi_eventtype_t type_;
  bool on_the_clock_ = false;
};

}  // namespace

ReadResult read_input(char* into, std::size_t n) {
  const __wasi_iovec_t part{reinterpret_cast<std::uint8_t*>(into), n};
  Wait until_readable(kInput, __WASI_EVENTTYPE_FD_READ);
  for (;;) {
    __wasi_size_t got = 0;
    const __wasi_errno_t error = __wasi_fd_read(kInput, &part, 1, &got);
    if (error == __WASI_ERRNO_SUCCESS) return {got, 0};
    if (error == __WASI_ERRNO_INTR) continue;
    if (error != __WASI_ERRNO_AGAIN) return {0, error};
    if (const __wasi_errno_t refused = until_readable(); refused != __WASI_ERRNO_SUCCESS) return {0, refused};
  }
}

WriteResult write_output(const Bytes* parts, std::size_t count) {
  __wasi_ciovec_t vectors[kWriteParts];
  const std::size_t used = detail::gather(parts, count, vectors, [](Bytes part) {
    return __wasi_ciovec_t{reinterpret_cast<const std::uint8_t*>(part.data), part.size};
  });
  if (used == 0) return {0, 0};
  Wait until_writable(kOutput, __WASI_EVENTTYPE_FD_WRITE);
  for (;;) {
    __wasi_size_t done = 0;
    const __wasi_errno_t error = __wasi_fd_write(kOutput, vectors, used, &done);
    if (error == __WASI_ERRNO_SUCCESS) return {done, 0};
    if (error == __WASI_ERRNO_INTR) continue;
    if (error != __WASI_ERRNO_AGAIN) return {0, error};
    if (const __wasi_errno_t refused = until_writable(); refused != __WASI_ERRNO_SUCCESS) return {0, refused};
  }
}

// A console is a character device: a terminal under a runtime on a system
// (node counts /dev/null and /dev/full among them), the terminal of a page
// in a browser.
bool output_is_console() {
  __wasi_fdstat_t stat{};
  return __wasi_fd_fdstat_get(kOutput, &stat) == __WASI_ERRNO_SUCCESS &&
         stat.fs_filetype == __WASI_FILETYPE_CHARACTER_DEVICE;
}

std::optional<std::uint64_t> input_file_left() {
  __wasi_filestat_t stat{};
  if (__wasi_fd_filestat_get(kInput, &stat) != __WASI_ERRNO_SUCCESS ||
      stat.filetype != __WASI_FILETYPE_REGULAR_FILE) {
    return std::nullopt;
  }
  __wasi_filesize_t at = 0;
  if (__wasi_fd_tell(kInput, &at) != __WASI_ERRNO_SUCCESS || stat.size < at) return std::nullopt;
  return stat.size - at;
}

// Regions come from the heap. WebAssembly's memory has no pages to map or
// give back to a system, and is never shared, so a region is a block of the
// heap, rounded as on other systems and, from one large page on, aligned to
// large pages; it is not filled with zeros, which no user of a region needs.
namespace {

constexpr std::size_t kPage = 4096;

std::size_t region_size(std::size_t n) { return detail::region_size(n, kPage); }

}  // namespace

Region map_region(std::size_t n) {
  const std::size_t size = region_size(n);
  if (size == 0) return {nullptr, 0};
  void* const got = size >= kLargePage ? std::aligned_alloc(kLargePage, size) : std::malloc(size);
  if (got == nullptr) return {nullptr, 0};
  return {static_cast<char*>(got), size};
}

// A fresh block, the bytes copied, the old one freed, as on systems without
// mremap: realloc would not keep the alignment when it moves the block.
Region grow_region(Region r, std::size_t n) { return detail::grow_by_copy(r, region_size(n)); }

// Each growth copies the bytes, so a region doubles.
std::size_t region_growth(std::size_t size) { return detail::doubling_growth(size); }

// The heap's realloc shrinks a block where it stands, and the tail goes
// back to the heap for later blocks.
Region shrink_region(Region r, std::size_t n) {
  const std::optional<std::size_t> keep = detail::shrink_keeps(r, n, kPage);
  if (!keep) return r;
  if (*keep == 0) {
    unmap_region(r);
    return {nullptr, 0};
  }
  void* const kept = std::realloc(r.data, *keep);
  return kept == nullptr ? r : Region{static_cast<char*>(kept), *keep};
}

void unmap_region(Region r) { std::free(r.data); }

int out_of_memory_code() { return __WASI_ERRNO_NOMEM; }

// The monotonic clock in nanoseconds is the high-resolution counter; the
// wall clock in milliseconds stands in for the tick count.
std::uint32_t clock_seed() {
  __wasi_timestamp_t now = 0;
  if (__wasi_clock_time_get(__WASI_CLOCKID_MONOTONIC, 1, &now) == __WASI_ERRNO_SUCCESS) {
    return static_cast<std::uint32_t>(now);
  }
  if (__wasi_clock_time_get(__WASI_CLOCKID_REALTIME, 1000000, &now) == __WASI_ERRNO_SUCCESS) {
    return static_cast<std::uint32_t>(now / 1000000);
  }
  return 0;
}

// WebAssembly's code has no addresses: a pointer to a function is its index
// in the module's table of functions, the same in every run, and shows as
// that. (A statement's call is known by its place in the source instead; see
// CallSite.)
std::uint32_t image_offset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

void exit_now(int status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }

}  // namespace rt::platform
