// The platform layer on Windows, over standard handles set to pipes, files
// and handles that refuse: where the end of the input lies and where an
// error does, which writes take what, and what is a console. The test's own
// output goes through the run-time library's descriptors, which keep the
// handles of the start, so SetStdHandle moves only the layer's.

#include "common/platform.hpp"
#include "tests/support/output_state.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "common/output.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using rt::platform::Bytes;

// For as long as it lives, `handle` is the standard handle `which`.
class StdHandle {
 public:
  StdHandle(DWORD which, HANDLE handle) : which_(which), saved_(::GetStdHandle(which)) { ::SetStdHandle(which, handle); }
  StdHandle(const StdHandle&) = delete;
  StdHandle& operator=(const StdHandle&) = delete;
  ~StdHandle() { ::SetStdHandle(which_, saved_); }

 private:
  DWORD which_;
  HANDLE saved_;
};

// A handle, closed at the end of its scope.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

// An anonymous pipe with room for `size` bytes (0: the system's choice).
struct Pipe {
  explicit Pipe(DWORD size = 0) {
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (::CreatePipe(&r, &w, nullptr, size)) {
      read.reset(r);
      write.reset(w);
    }
  }
  bool made() const { return read.get() != nullptr; }

  Handle read;
  Handle write;
};

bool write_all(HANDLE h, const std::string& bytes) {
  DWORD done = 0;
  return ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
}

std::string read_all(HANDLE h) {
  std::string out;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got != 0) out.append(chunk, got);
  return out;
}

// A file of the temporary folder holding `bytes`, positioned at the first
// one, gone when its handle is closed.
HANDLE temporary_file(const std::string& bytes) {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (::GetTempPathA(sizeof folder, folder) == 0 || ::GetTempFileNameA(folder, "rt", 0, path) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (!write_all(h, bytes) || ::SetFilePointer(h, 0, nullptr, FILE_BEGIN) != 0) {
    ::CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

TEST(ReadInput, APipeWhoseWriterClosedItEndsTheInput) {
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  ASSERT_TRUE(write_all(p.write.get(), "abcde"));
  p.write.reset();
  char into[8] = {};
  const StdHandle in(STD_INPUT_HANDLE, p.read.get());
  const rt::platform::ReadResult first = rt::platform::read_input(into, 3);
  const rt::platform::ReadResult second = rt::platform::read_input(into + 3, 5);
  // The system refuses the next read with ERROR_BROKEN_PIPE: the layer
  // takes that for the end, however often it is asked.
  for (int i = 0; i < 2; ++i) {
    const rt::platform::ReadResult end = rt::platform::read_input(into, sizeof into);
    EXPECT_EQ(end.bytes, 0u);
    EXPECT_EQ(end.error, 0);
  }
  DWORD got = 0;
  EXPECT_FALSE(::ReadFile(p.read.get(), into, sizeof into, &got, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_EQ(first.bytes, 3u);
  EXPECT_EQ(second.bytes, 2u);
  EXPECT_EQ(first.error + second.error, 0);
  EXPECT_EQ(std::string(into, 5), "abcde");
}

TEST(ReadInput, AFileAtItsEndIsTheEnd) {
  const Handle file(temporary_file("xyz"));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  const StdHandle in(STD_INPUT_HANDLE, file.get());
  char into[8];
  const rt::platform::ReadResult all = rt::platform::read_input(into, sizeof into);
  const rt::platform::ReadResult end = rt::platform::read_input(into, sizeof into);
  EXPECT_EQ(all.bytes, 3u);
  EXPECT_EQ(all.error, 0);
  EXPECT_EQ(end.bytes, 0u);
  EXPECT_EQ(end.error, 0);
}

// A handle that is not there, or is not one at all, is an error: the
// input does not just end.
TEST(ReadInput, AnInvalidHandleIsAnError) {
  char into[4];
  for (const HANDLE h : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    const StdHandle in(STD_INPUT_HANDLE, h);
    const rt::platform::ReadResult r = rt::platform::read_input(into, sizeof into);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_EQ(r.error, ERROR_INVALID_HANDLE);
  }
  // A pipe's writing end refuses reads with a code of its own.
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  const StdHandle in(STD_INPUT_HANDLE, p.write.get());
  const rt::platform::ReadResult r = rt::platform::read_input(into, sizeof into);
  EXPECT_EQ(r.bytes, 0u);
  EXPECT_NE(r.error, 0);
}

TEST(WriteOutput, TakesOnePieceAtATime) {
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  rt::platform::WriteResult both{};
  rt::platform::WriteResult only_second{};
  rt::platform::WriteResult nothing{};
  {
    const StdHandle out(STD_OUTPUT_HANDLE, p.write.get());
    both = testsupport::write_output(Bytes{"head ", 5}, Bytes{"tail", 4});
    only_second = testsupport::write_output(Bytes{nullptr, 0}, Bytes{"|2", 2});
    nothing = testsupport::write_output(Bytes{nullptr, 0}, Bytes{nullptr, 0});
  }
  p.write.reset();
  EXPECT_EQ(read_all(p.read.get()), "head |2");
  EXPECT_EQ(both.bytes, 5u);
  EXPECT_EQ(only_second.bytes, 2u);
  EXPECT_EQ(nothing.bytes, 0u);
  EXPECT_EQ(both.error + only_second.error + nothing.error, 0);
}

// Of a list of parts, the first that is not empty.
TEST(WriteOutput, TakesTheFirstPartThatIsNotEmpty) {
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  const Bytes parts[] = {{nullptr, 0}, {"", 0}, {"bc", 2}, {".", 1}};
  rt::platform::WriteResult done{};
  {
    const StdHandle out(STD_OUTPUT_HANDLE, p.write.get());
    done = rt::platform::write_output(parts, std::size(parts));
  }
  p.write.reset();
  EXPECT_EQ(read_all(p.read.get()), "bc");
  EXPECT_EQ(done.bytes, 2u);
  EXPECT_EQ(done.error, 0);
}

// The buffer's writes, taken a piece at a time, still write every byte in
// order: what was pending before a piece too large for the buffer, and then
// the piece, through a pipe far smaller than either.
TEST(WriteOutput, PartialWritesAreCompleted) {
  Pipe p(512);
  ASSERT_TRUE(p.made()) << ::GetLastError();
  std::string expect = "pending ";
  std::string piece(1 << 20, ' ');
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + i * 7 % 26);
  expect += piece;
  expect += "tail";
  std::string got;
  std::thread reader([&] { got = read_all(p.read.get()); });
  int error = -1;
  {
    const StdHandle out(STD_OUTPUT_HANDLE, p.write.get());
    rt::Output o(4096);
    o.append("pending ");
    o.append(piece);
    o.append("tail");
    o.flush();
    error = o.error();
  }
  p.write.reset();
  reader.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got.size(), expect.size());
  EXPECT_TRUE(got == expect);
}

// A character device, the console among them, is written 16 KiB a call
// at most; the buffer's loop writes the rest.
TEST(WriteOutput, ACharacterDeviceTakesSmallPieces) {
  const Handle nul(::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(nul.get(), INVALID_HANDLE_VALUE) << ::GetLastError();
  ASSERT_EQ(::GetFileType(nul.get()), static_cast<DWORD>(FILE_TYPE_CHAR));
  const std::string big(100000, 'x');
  const StdHandle out(STD_OUTPUT_HANDLE, nul.get());
  const rt::platform::WriteResult one = testsupport::write_output(Bytes{big.data(), big.size()}, Bytes{nullptr, 0});
  EXPECT_EQ(one.bytes, 16u * 1024);
  EXPECT_EQ(one.error, 0);
  rt::Output o(4096);
  o.append(big);
  o.flush();
  EXPECT_EQ(o.error(), 0);
}

TEST(WriteOutput, RefusedWritesGiveTheSystemCode) {
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  p.read.reset();
  struct Case {
    const char* what;
    HANDLE handle;
    int code;
  };
  for (const Case& c : {Case{"a pipe whose reader has gone", p.write.get(), ERROR_NO_DATA},
                        Case{"an invalid handle", INVALID_HANDLE_VALUE, ERROR_INVALID_HANDLE},
                        Case{"no handle", nullptr, ERROR_INVALID_HANDLE}}) {
    const StdHandle out(STD_OUTPUT_HANDLE, c.handle);
    const rt::platform::WriteResult r = testsupport::write_output(Bytes{"x", 1}, Bytes{"y", 1});
    EXPECT_EQ(r.bytes, 0u) << c.what;
    EXPECT_EQ(r.error, c.code) << c.what;
  }
}

// A pipe in the old non-blocking mode takes nothing of a write larger than
// its room, and says the write succeeded. That is refused as a full disk,
// so that the buffer's write loop ends rather than going round for good.
TEST(WriteOutput, AWriteThatTakesNothingIsRefused) {
  const char* name = "\\\\.\\pipe\\rt-platform-test-nowait";
  const Handle server(::CreateNamedPipeA(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1,
                                         4096, 4096, 0, nullptr));
  ASSERT_NE(server.get(), INVALID_HANDLE_VALUE) << ::GetLastError();
  const Handle client(::CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(client.get(), INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  ASSERT_TRUE(::SetNamedPipeHandleState(client.get(), &mode, nullptr, nullptr)) << ::GetLastError();
  const std::string big(100000, 'x');
  const StdHandle out(STD_OUTPUT_HANDLE, client.get());
  rt::Output o(4096);
  o.append(big);
  o.flush();
  EXPECT_EQ(o.error(), ERROR_DISK_FULL);
  EXPECT_EQ(testsupport::pending(o), 0u);
}

TEST(OutputIsConsole, NotAPipeAFileOrNoHandle) {
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  const Handle file(temporary_file(""));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  for (const HANDLE h : {p.write.get(), p.read.get(), file.get(), INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    const StdHandle out(STD_OUTPUT_HANDLE, h);
    EXPECT_FALSE(rt::platform::output_is_console());
  }
}

TEST(InputFileLeft, TheBytesOfAFileNotReadYet) {
  const Handle file(temporary_file("0123456789"));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  {
    const StdHandle in(STD_INPUT_HANDLE, file.get());
    EXPECT_EQ(rt::platform::input_file_left(), std::optional<std::uint64_t>(10));
    char into[4];
    ASSERT_EQ(rt::platform::read_input(into, sizeof into).bytes, 4u);
    EXPECT_EQ(rt::platform::input_file_left(), std::optional<std::uint64_t>(6));
  }
  Pipe p;
  ASSERT_TRUE(p.made()) << ::GetLastError();
  ASSERT_TRUE(write_all(p.write.get(), "0123456789"));
  for (const HANDLE h : {p.read.get(), INVALID_HANDLE_VALUE}) {
    const StdHandle in(STD_INPUT_HANDLE, h);
    EXPECT_EQ(rt::platform::input_file_left(), std::nullopt);
  }
}

// The low 32 bits of the performance counter, read between two readings
// of it.
TEST(ClockSeed, IsThePerformanceCounter) {
  LARGE_INTEGER before{};
  LARGE_INTEGER after{};
  ASSERT_TRUE(::QueryPerformanceCounter(&before));
  const std::uint32_t seed = rt::platform::clock_seed();
  ASSERT_TRUE(::QueryPerformanceCounter(&after));
  const auto low = static_cast<std::uint32_t>(before.QuadPart);
  EXPECT_LE(static_cast<std::uint32_t>(seed - low), static_cast<std::uint32_t>(after.QuadPart - before.QuadPart));
}

// Offsets count from the program's image: its first byte is 0, and code of
// the program lies inside the image.
TEST(ImageOffset, CountsFromTheModule) {
  const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  EXPECT_EQ(rt::platform::image_offset(image), 0u);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const std::uint32_t code = rt::platform::image_offset(reinterpret_cast<const void*>(&rt::platform::image_offset));
  EXPECT_GE(code, nt->OptionalHeader.BaseOfCode);
  EXPECT_LT(code, nt->OptionalHeader.SizeOfImage);
}

}  // namespace
