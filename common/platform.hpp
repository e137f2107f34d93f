#pragma once
// The one door to the operating system. Every system call of the run-time
// library is made behind these functions; one source file per system
// (platform_posix.cpp, platform_windows.cpp, platform_wasi.cpp) implements
// them and the build takes the one that fits. No other file of common/
// includes a system header.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace rt::platform {

// Once, before anything is written: a reader of standard output that went
// away, or a file that reached the size the process may write, must show as
// a refused write, not end the process.
void start();

// One read from standard input into [into, into + n), n > 0. Interrupted
// reads are retried, and a read that finds nothing there yet on an input
// left non-blocking (the system's "try again") waits until there is
// something and is made again; the input keeps its mode, as another program
// may share it. bytes == 0 with error == 0 is the end of the input
// (whatever form the system gives it); error != 0 is a refused read, with the
// system's own error code, and then bytes == 0.
struct ReadResult {
  std::size_t bytes;
  int error;
};
ReadResult read_input(char* into, std::size_t n);

// One gathered write of parts[0, count) to standard output, in their order;
// any may be empty, and count is at most kWriteParts. It may take fewer bytes
// than offered (the caller writes the rest); interrupted writes are retried,
// and on an output left non-blocking a write that finds no room yet waits
// until there is some and is made again, so nothing is lost. error != 0 is a
// refused write, with the system's own error code.
struct Bytes {
  const char* data;
  std::size_t size;
};
struct WriteResult {
  std::size_t bytes;
  int error;
};
inline constexpr std::size_t kWriteParts = 16;
WriteResult write_output(const Bytes* parts, std::size_t count);

// Whether standard output is a console (a terminal).
bool output_is_console();

// When standard input is a regular file: the bytes of it not read yet, from
// the system's current position on. Nothing for any other kind of input.
std::optional<std::uint64_t> input_file_left();

// Memory straight from the system, for what may grow large (a long line):
// whole pages that the system fills with zeros as they are first touched,
// so nothing has to be filled before a read overwrites it. A region of at
// least kLargePage bytes is a whole number of large pages, starts on a
// large-page boundary and asks for large pages (a hint the system may pass
// over). data == nullptr: the system has no memory for it, and the code of
// that is out_of_memory_code().
//
// On Windows: VirtualAlloc with MEM_RESERVE | MEM_COMMIT and PAGE_READWRITE,
// aligned by reserving kLargePage more and placing the region inside; large
// pages need a privilege there, so no hint is given.
//
// On WASI: a block of the heap (aligned_alloc from one large page on), as
// WebAssembly's memory has no pages to map; it is not filled with zeros,
// which no user of a region needs.
inline constexpr std::size_t kLargePage = std::size_t{2} * 1024 * 1024;

struct Region {
  char* data;
  std::size_t size;  // what the region holds: n rounded up to its pages
};

// A fresh region of at least n > 0 bytes.
Region map_region(std::size_t n);

// r grown to hold at least n bytes, its bytes kept; it may move. On failure
// the result is {nullptr, 0} and r is as it was. On Linux the region grows
// in place where the addresses after it are free, and otherwise its pages
// are moved (not copied) to addresses the system chooses (mremap), so that
// only the growth takes new address space; a region moved so stays on a
// large-page boundary where the system places it there or there is room to
// move it once more. On Windows, WASI and other systems: a fresh region, the
// bytes copied, the old one released.
Region grow_region(Region r, std::size_t n);

// How much a region of `size` bytes should grow by when it has to grow,
// for growth in proportion to it. On Linux, where growth never copies the
// bytes, an eighth (at least kLargePage), so that a growing line keeps
// little spare; elsewhere the region doubles, as each growth copies it.
std::size_t region_growth(std::size_t size);

// Gives back the pages of r past its first n bytes (n rounded up as in
// map_region) and returns what is left; n == 0 gives all of it back. On
// Windows: VirtualFree with MEM_DECOMMIT on those pages (the addresses stay
// reserved until unmap_region).
Region shrink_region(Region r, std::size_t n);

// Gives r back; nothing for {nullptr, 0}. On Windows: VirtualFree with
// MEM_RELEASE.
void unmap_region(Region r);

// The system's code for memory it cannot give: ENOMEM (12) on POSIX,
// ERROR_NOT_ENOUGH_MEMORY (8) on Windows, ENOMEM (48) on WASI.
int out_of_memory_code();

// The seed of the random generator: the low 32 bits of the high-resolution
// counter, or the millisecond tick count where that cannot be read.
std::uint32_t clock_seed();

// A code address as the report shows it: relative to the start of the
// program's image, so that it reads the same in every run. On WASI, where
// code has no addresses, a function's number in the module's table of
// functions.
std::uint32_t image_offset(const void* address);

// Ends the process at once with `status`; nothing is flushed.
[[noreturn]] void exit_now(int status);

}  // namespace rt::platform
