#pragma once
// Inputs of the measurements: a file in memory that stands in for standard
// input while it lives, so that rt::Input reads it as it would read standard
// input redirected from a file, and a fixed-seed source of the answers' texts.

#include <unistd.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string_view>

#include "support/fd.hpp"

namespace bench {

class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes)
      : fd_(made(support::memory_file(bytes))), size_(bytes.size()), stdin_from_(0, fd_) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd_); }

  // Standard input positioned at the first byte again.
  void rewind() const {
    if (::lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("lseek failed");
  }
  std::size_t size() const { return size_; }

 private:
  static int made(int fd) {
    if (fd < 0) throw std::runtime_error("the input file in memory could not be made");
    return fd;
  }

  int fd_;
  std::size_t size_;
  support::Redirect stdin_from_;
};

// The same draws in every run, so that runs compare.
inline std::mt19937_64 generator() { return std::mt19937_64(20240613); }

}  // namespace bench
