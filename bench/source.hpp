#pragma once
// Inputs of the measurements: a file in memory that rt::Input reads as it
// would read standard input redirected from a file, and a fixed-seed source
// of the answers' texts.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string_view>

namespace bench {

class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("bench-input", MFD_CLOEXEC)), size_(bytes.size()) {
    if (fd_ < 0) throw std::runtime_error("memfd_create failed");
    while (!bytes.empty()) {
      const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
      if (done <= 0) throw std::runtime_error("writing the input failed");
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd_); }

  // The descriptor, positioned at the first byte again.
  int rewound() const {
    if (::lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("lseek failed");
    return fd_;
  }
  std::size_t size() const { return size_; }

 private:
  int fd_;
  std::size_t size_;
};

// The same draws in every run, so that runs compare.
inline std::mt19937_64 generator() { return std::mt19937_64(20240613); }

}  // namespace bench
