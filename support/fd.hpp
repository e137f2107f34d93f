#pragma once
// Bytes behind a file descriptor, for tests, fuzz targets and benchmarks:
// whole reads and writes, a descriptor that serves given bytes the way a
// redirected standard input would, and standard input or output put onto
// such a descriptor for a while. Header-only and free of any test
// framework, so every kind of harness can use it.

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace support {

// Writes every byte, retrying EINTR; false when the system refuses.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads to the end (or the first refused read).
inline std::string read_all(int fd) {
  std::string out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

// A regular file in memory holding `bytes`, positioned at the first one;
// -1 on failure. The caller closes it.
inline int memory_file(std::string_view bytes) {
  const int fd = ::memfd_create("console-bytes", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (!write_all(fd, bytes) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The reading end of a pipe that holds `bytes` and whose writer has gone;
// -1 on failure. The bytes must fit in the pipe (64 KiB on Linux).
inline int filled_pipe(std::string_view bytes) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const bool written = write_all(ends[1], bytes);
  ::close(ends[1]);
  if (!written) {
    ::close(ends[0]);
    return -1;
  }
  return ends[0];
}

// For as long as it lives, `fd` stands in for the descriptor `standard` (0
// for standard input, 1 for standard output) of this process; a negative fd
// leaves `standard` closed. What `standard` was comes back at the end.
class Redirect {
 public:
  Redirect(int standard, int fd) : standard_(standard), saved_(::dup(standard)) {
    if (fd >= 0) {
      ::dup2(fd, standard);
    } else {
      ::close(standard);
    }
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;
  ~Redirect() {
    if (saved_ >= 0) {
      ::dup2(saved_, standard_);
      ::close(saved_);
    } else {
      ::close(standard_);
    }
  }

 private:
  int standard_;
  int saved_;
};

}  // namespace support
