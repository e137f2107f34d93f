// The platform layer on Windows: the Win32 API on the standard handles,
// bytes unchanged in both directions. ReadFile and WriteFile do no text-mode
// translation; the programs write their own CR LF, and console input comes
// with CR LF line ends and a Ctrl+Z as the byte 26 (or a read of nothing),
// which the input layer takes as they are.

#include "common/platform.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace rt::platform {
namespace {

// The standard handles are looked up at each call, so that whatever the
// process has set them to (SetStdHandle) is what is read and written.
HANDLE standard_input() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE standard_output() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

// ReadFile and WriteFile count in 32 bits; one call moves at most this much.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A console moves far less a call: on older systems its buffers come from
// a heap of 64 KiB that the process shares, and a larger read or write
// fails with ERROR_NOT_ENOUGH_MEMORY. Every character device (the console,
// NUL, a serial port) gets this limit.
constexpr std::size_t kMaxCharacterTransfer = std::size_t{16} * 1024;

DWORD transfer_size(HANDLE h, std::size_t n) {
  const std::size_t limit = ::GetFileType(h) == FILE_TYPE_CHAR ? kMaxCharacterTransfer : kMaxTransfer;
  return static_cast<DWORD>(n < limit ? n : limit);
}

// What a refused read means: a pipe whose writer has closed it, and a read
// at the end of a file, are the end of the input.
bool is_end_of_input(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF; }

// A write that succeeds without taking a byte of what it was offered (a
// device that accepts nothing) is refused as a full disk would be, so that
// the writer never waits on it for good.
constexpr DWORD kNothingTaken = ERROR_DISK_FULL;

}  // namespace

// No signal stands for a reader that went away: the write is refused.
void start() {}

ReadResult read_input(char* into, std::size_t n) {
  const HANDLE in = standard_input();
  DWORD got = 0;
  if (::ReadFile(in, into, transfer_size(in, n), &got, nullptr)) return {got, 0};
  const DWORD error = ::GetLastError();
  if (is_end_of_input(error)) return {0, 0};
  return {0, static_cast<int>(error)};
}

// WriteFile takes one piece: the first, or the second when the first is
// empty. The caller comes back for what is left.
WriteResult write_output(Bytes first, Bytes second) {
  const Bytes piece = first.size != 0 ? first : second;
  if (piece.size == 0) return {0, 0};
  const HANDLE out = standard_output();
  DWORD done = 0;
  if (!::WriteFile(out, piece.data, transfer_size(out, piece.size), &done, nullptr)) {
    return {0, static_cast<int>(::GetLastError())};
  }
  if (done == 0) return {0, static_cast<int>(kNothingTaken)};
  return {done, 0};
}

bool output_is_console() {
  DWORD mode = 0;
  return ::GetConsoleMode(standard_output(), &mode) != 0;
}

std::optional<std::uint64_t> input_file_left() {
  const HANDLE in = standard_input();
  if (::GetFileType(in) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  LARGE_INTEGER at{};
  if (!::GetFileSizeEx(in, &size) || !::SetFilePointerEx(in, LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return std::nullopt;
  }
  if (at.QuadPart < 0 || size.QuadPart < at.QuadPart) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart - at.QuadPart);
}

// Large pages come only with memory of their own (VirtualAlloc with
// MEM_LARGE_PAGES, and a privilege the user rarely has); memory already
// allocated cannot be moved onto them.
void prefer_large_pages(void*, std::size_t) {}

std::uint32_t clock_seed() {
  LARGE_INTEGER counter{};
  if (::QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.QuadPart);
  return static_cast<std::uint32_t>(::GetTickCount());
}

// The module handle of the program is the address of its image.
std::uint32_t image_offset(const void* address) {
  const auto image = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - image);
}

// TerminateProcess rather than ExitProcess: no DLL is told of the exit, so
// no run-time library flushes or runs anything on the way out.
void exit_now(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  // Not reached: the process ends with its own thread.
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace rt::platform
