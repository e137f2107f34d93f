#pragma once
// What the end-to-end tests expect that depends on the system the programs
// are built for: the codes it gives a refused read or write, which the
// programs report cut to eight bits, and how its console shows their bytes
// and reads the keys typed.
// The build says which system that is (CONSOLE_TEST_TARGET_WINDOWS: Windows
// programs, run under wine; CONSOLE_TEST_TARGET_WASI: WebAssembly programs,
// run under node's WASI).

#include "tests/support/process.hpp"

namespace testsupport::target {

#if defined(CONSOLE_TEST_TARGET_WINDOWS)
// Standard output on a device that takes nothing (/dev/full): ERROR_DISK_FULL.
inline constexpr int kDiskFull = 112;
// Standard output closed: ERROR_INVALID_HANDLE. (wine gives the process a
// descriptor of its own there, which refuses the write with the same code.)
inline constexpr int kOutputClosed = 6;
// A pipe whose reader has gone: ERROR_NO_DATA (232) on Windows, and under
// wine ERROR_PIPE_NOT_CONNECTED.
inline constexpr int kReaderGone = 233;
// Standard input a directory: ERROR_INVALID_FUNCTION.
inline constexpr int kInputDirectory = 1;
// Standard input closed: ERROR_INVALID_HANDLE (6) on Windows; wine puts its
// current directory there, which reads as a directory does.
inline constexpr int kInputClosed = 1;
// Memory the system cannot give: ERROR_NOT_ENOUGH_MEMORY.
inline constexpr int kOutOfMemory = 8;
// No limit of the size of a file that a process may write.
inline constexpr bool kHasFileSizeLimit = false;
inline constexpr int kFileTooLarge = 0;
// The console draws what the program writes with sequences of its own, so
// the screen is not the program's bytes; it reads the keys typed itself.
inline constexpr bool kTerminalShowsTheBytes = false;
inline constexpr Keys kConsoleKeys = Keys::Raw;
inline constexpr bool kClosedStreamsReachThePrograms = true;
inline constexpr bool kMemoryHeldByTheBuild = false;
#elif defined(CONSOLE_TEST_TARGET_WASI)
// WASI's error numbers, as node's WASI gives them.
inline constexpr int kDiskFull = 51;    // ENOSPC
inline constexpr int kReaderGone = 64;  // EPIPE
// Standard input a directory: ENOTCAPABLE, as node's WASI gives a
// directory no right to be read.
inline constexpr int kInputDirectory = 76;
inline constexpr int kOutOfMemory = 48;  // ENOMEM
// A write past the file-size limit: EFBIG, as the runner takes the signal
// that would end node instead.
inline constexpr bool kHasFileSizeLimit = true;
inline constexpr int kFileTooLarge = 22;  // EFBIG
// A module's memory is held by its own maximum: the tests that run out of
// memory run test builds of the programs held to 64 MiB
// (memory_held_program) instead of limiting the runtime's address space.
inline constexpr bool kMemoryHeldByTheBuild = true;
// node puts /dev/null on a closed standard input or output before the
// program starts, so there is nothing refused to see (kOutputClosed and
// kInputClosed are never used).
inline constexpr bool kClosedStreamsReachThePrograms = false;
inline constexpr int kOutputClosed = 0;
inline constexpr int kInputClosed = 0;
// node hands the program the terminal as it is.
inline constexpr bool kTerminalShowsTheBytes = true;
inline constexpr Keys kConsoleKeys = Keys::Lines;
#else
inline constexpr int kDiskFull = 28;        // ENOSPC
inline constexpr int kOutputClosed = 9;     // EBADF
inline constexpr int kReaderGone = 32;      // EPIPE
inline constexpr int kInputDirectory = 21;  // EISDIR
inline constexpr int kInputClosed = 9;      // EBADF
inline constexpr int kOutOfMemory = 12;     // ENOMEM
// A write past the file-size limit (RLIMIT_FSIZE).
inline constexpr bool kHasFileSizeLimit = true;
inline constexpr int kFileTooLarge = 27;    // EFBIG
inline constexpr bool kTerminalShowsTheBytes = true;
inline constexpr Keys kConsoleKeys = Keys::Lines;
inline constexpr bool kClosedStreamsReachThePrograms = true;
inline constexpr bool kMemoryHeldByTheBuild = false;
#endif

}  // namespace testsupport::target

// The first step of a test that reads a terminal's screen byte for byte:
// skipped where the console draws the output its own way.
#define SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES()           \
  if (!::testsupport::target::kTerminalShowsTheBytes)        \
  GTEST_SKIP() << "the console draws the output with sequences of its own"

// The first step of a test that closes the program's standard input or
// output: skipped where the runtime puts something else there first.
#define SKIP_UNLESS_CLOSED_STREAMS_REACH_THE_PROGRAMS()    \
  if (!::testsupport::target::kClosedStreamsReachThePrograms) \
  GTEST_SKIP() << "the runtime puts /dev/null on a closed standard input or output"
