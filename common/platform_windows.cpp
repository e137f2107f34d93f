// The platform layer on Windows: the Win32 API on the standard handles,
// bytes unchanged in both directions. ReadFile and WriteFile do no text-mode
// translation; the programs write their own CR LF, and console input comes
// with CR LF line ends and a Ctrl+Z as the byte 26 (or a read of nothing),
// which the input layer takes as they are.

#include "common/platform.hpp"
#include "common/platform_shared.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>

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

// The kind of a handle is asked once, not at every read and write: the last
// handle asked about is kept with its answer, for each of the two streams.
struct KnownHandle {
  HANDLE handle = nullptr;
  bool character = false;
};

DWORD transfer_size(KnownHandle& known, HANDLE h, std::size_t n) {
  if (known.handle != h || h == nullptr) known = {h, ::GetFileType(h) == FILE_TYPE_CHAR};
  const std::size_t limit = known.character ? kMaxCharacterTransfer : kMaxTransfer;
  return static_cast<DWORD>(n < limit ? n : limit);
}

KnownHandle known_input;
KnownHandle known_output;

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
  if (::ReadFile(in, into, transfer_size(known_input, in, n), &got, nullptr)) return {got, 0};
  const DWORD error = ::GetLastError();
  if (is_end_of_input(error)) return {0, 0};
  return {0, static_cast<int>(error)};
}

// WriteFile takes one piece: the first that is not empty. The caller comes
// back for what is left.
WriteResult write_output(const Bytes* parts, std::size_t count) {
  std::size_t k = 0;
  while (k < count && parts[k].size == 0) ++k;
  if (k == count) return {0, 0};
  const Bytes piece = parts[k];
  const HANDLE out = standard_output();
  DWORD done = 0;
  if (!::WriteFile(out, piece.data, transfer_size(known_output, out, piece.size), &done, nullptr)) {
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

namespace {

// The system's page size, asked once.
std::size_t page_size() {
  static const std::size_t size = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  return size;
}

std::size_t region_size(std::size_t n) { return detail::region_size(n, page_size()); }

}  // namespace

Region map_region(std::size_t n) {
  const std::size_t size = region_size(n);
  if (size == 0) return {nullptr, 0};
  if (size < kLargePage) {
    void* const got = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return got != nullptr ? Region{static_cast<char*>(got), size} : Region{nullptr, 0};
  }
  // On a large-page boundary: reserve kLargePage more, find the boundary
  // inside, give the reservation back and take the region there. Large
  // pages themselves need a privilege on Windows, so no hint is given.
  // Nothing else runs in between in these programs; should the addresses
  // be taken all the same, it is tried again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (size > SIZE_MAX - kLargePage) return {nullptr, 0};
    void* const probe = ::VirtualAlloc(nullptr, size + kLargePage, MEM_RESERVE, PAGE_NOACCESS);
    if (probe == nullptr) return {nullptr, 0};
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    ::VirtualFree(probe, 0, MEM_RELEASE);
    void* const got = ::VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (got != nullptr) return {static_cast<char*>(got), size};
  }
  return {nullptr, 0};
}

Region grow_region(Region r, std::size_t n) { return detail::grow_by_copy(r, region_size(n)); }

// Each growth copies the bytes: the region doubles.
std::size_t region_growth(std::size_t size) { return detail::doubling_growth(size); }

Region shrink_region(Region r, std::size_t n) {
  const std::optional<std::size_t> keep = detail::shrink_keeps(r, n, page_size());
  if (!keep) return r;
  if (*keep == 0) {
    unmap_region(r);
    return {nullptr, 0};
  }
  // The pages past the line go back; the addresses stay reserved until the
  // whole region is released.
  ::VirtualFree(r.data + *keep, r.size - *keep, MEM_DECOMMIT);
  return {r.data, *keep};
}

void unmap_region(Region r) {
  if (r.data != nullptr) ::VirtualFree(r.data, 0, MEM_RELEASE);
}

int out_of_memory_code() { return ERROR_NOT_ENOUGH_MEMORY; }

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
