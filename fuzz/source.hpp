#pragma once
// The bytes of one fuzz input behind a file descriptor, the way the console
// input meets them: a regular file (an in-memory one) or a pipe whose writer
// has already written everything and gone. A target puts the descriptor onto
// standard input (support::Redirect) for as long as it reads.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "support/fd.hpp"

namespace fuzz {

// Past this a pipe could not take the bytes without a reader: a file then.
inline constexpr std::size_t kPipeBytes = 60000;

inline void must(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::abort();
  }
}

// A descriptor open for reading at the first of the bytes; the caller closes
// it.
inline int open_source(const std::uint8_t* data, std::size_t size, bool pipe) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int fd = pipe && size <= kPipeBytes ? support::filled_pipe(bytes) : support::memory_file(bytes);
  must(fd >= 0, "serving the input");
  return fd;
}

// The check that failed, with the bytes it failed on, then a crash for
// libFuzzer to keep the input.
[[noreturn]] inline void fail(const char* what, const void* bytes, std::size_t size) {
  std::fprintf(stderr, "property violated: %s\ninput (%zu bytes):", what, size);
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", p[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace fuzz
