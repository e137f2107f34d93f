#pragma once
// Buffered standard output, written through the platform layer.

#include <cstddef>
#include <string_view>

namespace rt {

class Output {
 public:
  // The buffer is part of the object, so writing never waits for memory.
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  // A capacity below kDefaultCapacity is for tests; a larger one is cut to it.
  explicit Output(std::size_t capacity = kDefaultCapacity);

  // Queues bytes. A piece too large for the buffer goes out at once together
  // with what is pending, in one gathered write.
  void append(std::string_view bytes);
  void append(char c) {
    if (used_ == capacity_) flush();
    buffer_[used_++] = c;
  }

  // Space for up to n bytes at the end of the buffer (n no more than the
  // capacity); commit(k) takes the first k of them.
  char* reserve(std::size_t n) {
    if (capacity_ - used_ < n) flush();
    return buffer_ + used_;
  }
  void commit(std::size_t k) { used_ += k; }

  // Writes everything pending; a write that takes only part of the bytes is
  // followed by one for the rest. On a refused write the pending bytes are
  // dropped, error() holds the system's code and nothing is written again.
  void flush();

  // The system's error code of the first refused write, 0 while none was.
  int error() const { return error_; }
  std::size_t pending() const { return used_; }

 private:
  void write_all(const char* first, std::size_t n1, const char* second, std::size_t n2);

  std::size_t capacity_;
  std::size_t used_ = 0;
  int error_ = 0;
  char buffer_[kDefaultCapacity];
};

}  // namespace rt
