#pragma once
// The one door to the operating system. Every system call of the run-time
// library is made behind these functions; one source file per system
// (platform_posix.cpp, platform_windows.cpp) implements them and the build
// takes the one that fits. No other file of common/ includes a system header.

#include <cstddef>
#include <cstdint>
#include <optional>

// The code address a statement reports: where the program called it. Used
// only through RT_CALL_SITE() by the statements' entry points (see CallSite
// in console.hpp), which are never inlined so that the address is the
// caller's.
#if defined(_MSC_VER)
#include <intrin.h>
#define RT_RETURN_ADDRESS() _ReturnAddress()
#define RT_NOINLINE __declspec(noinline)
#else
#define RT_RETURN_ADDRESS() __builtin_return_address(0)
#define RT_NOINLINE [[gnu::noinline]]
#endif

namespace rt::platform {

// Once, before anything is written: a reader of standard output that went
// away must show as a refused write, not end the process.
void start();

// One read from standard input into [into, into + n), n > 0. Interrupted
// reads are retried. bytes == 0 with error == 0 is the end of the input
// (whatever form the system gives it); error != 0 is a refused read, with the
// system's own error code, and then bytes == 0.
struct ReadResult {
  std::size_t bytes;
  int error;
};
ReadResult read_input(char* into, std::size_t n);

// One gathered write of `first` and then `second` to standard output; either
// may be empty. It may take fewer bytes than offered (the caller writes the
// rest); interrupted writes are retried. error != 0 is a refused write, with
// the system's own error code.
struct Bytes {
  const char* data;
  std::size_t size;
};
struct WriteResult {
  std::size_t bytes;
  int error;
};
WriteResult write_output(Bytes first, Bytes second);

// Whether standard output is a console (a terminal).
bool output_is_console();

// When standard input is a regular file: the bytes of it not read yet, from
// the system's current position on. Nothing for any other kind of input.
std::optional<std::uint64_t> input_file_left();

// Asks that [p, p + n) be backed by large pages. Only a hint.
void prefer_large_pages(void* p, std::size_t n);

// The seed of the random generator: the low 32 bits of the high-resolution
// counter, or the millisecond tick count where that cannot be read.
std::uint32_t clock_seed();

// A code address as the report shows it: relative to the start of the
// program's image, so that it reads the same in every run.
std::uint32_t image_offset(const void* address);

// Ends the process at once with `status`; nothing is flushed.
[[noreturn]] void exit_now(int status);

}  // namespace rt::platform
