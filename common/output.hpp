#pragma once
// Buffered standard output, written through the platform layer.

#include <cstddef>
#include <string_view>

namespace rt {

namespace detail {
// What a test may ask of an Output beyond its operations
// (tests/support/output_state.hpp).
struct OutputState;
}  // namespace detail

class Output {
 public:
  // The buffer is part of the object, so writing never waits for memory.
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  // Long pieces held at once (see append).
  static constexpr std::size_t kHeldPieces = 4;

  // A capacity below kDefaultCapacity is for tests; a larger one is cut to it.
  explicit Output(std::size_t capacity = kDefaultCapacity);

  // Queues bytes. A short piece is copied into the buffer. A piece too large
  // for it is held where it stands, not copied, and goes out at the next
  // flush in one gathered write with the buffer's bytes around it: it must
  // stay as it is until then (holding() says whether pieces are held).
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

  // Writes everything pending, held pieces and buffer alike, in one gathered
  // write; a write that takes only part of the bytes is followed by one for
  // the rest. On a refused write the pending bytes are dropped, error() holds
  // the system's code and nothing is written again.
  void flush();

  // The system's error code of the first refused write, 0 while none was.
  int error() const { return error_; }
  // Whether long pieces are held, to go out at the next flush.
  bool holding() const { return held_ != 0; }

 private:
  friend struct detail::OutputState;

  // A piece held in place, to go out after the buffer's first `at` bytes.
  struct Held {
    std::size_t at;
    const char* data;
    std::size_t size;
  };

  std::size_t capacity_;
  std::size_t used_ = 0;
  int error_ = 0;
  std::size_t held_ = 0;
  Held pieces_[kHeldPieces] = {};
  char buffer_[kDefaultCapacity];
};

}  // namespace rt
