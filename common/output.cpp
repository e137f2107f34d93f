/*
 * Queues output bytes, short pieces in a fixed buffer and long ones by pointer, and writes them in
 * the order they came. append flushes when buffer or slots run out; whatever is still pending at
 * the end needs a flush from the caller. Once a write is refused, flush only empties the queue.
 */
#include "common/output.hpp"

#include <cstring>

#include "common/platform.hpp"

namespace rt {

static_assert(2 * Output::kHeldPieces + 1 <= platform::kWriteParts, "a flush is one gathered write");

Output::Output(std::size_t capacity) : capacity_(capacity < kDefaultCapacity ? capacity : kDefaultCapacity) {}

void Output::append(std::string_view bytes) {
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  // The flush empties the buffer, so a piece under half the capacity (32768 of 65536) then fits.
  if (bytes.size() < capacity_ / 2) {
    flush();
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  if (held_ == kHeldPieces) flush();
  pieces_[held_++] = {used_, bytes.data(), bytes.size()};
}

void Output::flush() {
  // The parts in order: the buffer up to each held piece, the piece, and the
  // buffer's last bytes.
  platform::Bytes parts[2 * kHeldPieces + 1];
  std::size_t count = 0;
  std::size_t from = 0;
  for (std::size_t k = 0; k < held_; ++k) {
    parts[count++] = {buffer_ + from, pieces_[k].at - from};
    parts[count++] = {pieces_[k].data, pieces_[k].size};
    from = pieces_[k].at;
  }
  parts[count++] = {buffer_ + from, used_ - from};
  // Reset before the error check, so appending can go on after a refusal; parts still describes
  // the old bytes.
  used_ = 0;
  held_ = 0;
  if (error_ != 0) return;
  // Each write takes what it can; the next starts where it stopped.
  std::size_t first = 0;
  while (first < count) {
    if (parts[first].size == 0) {
      ++first;
      continue;
    }
    const platform::WriteResult done = platform::write_output(parts + first, count - first);
    if (done.error != 0) {
      error_ = done.error;
      return;
    }
    // With parts of 10 and 20 bytes and 15 taken, the second resumes at offset 5 with 15 left.
    std::size_t left = done.bytes;
    while (first < count && left >= parts[first].size) left -= parts[first++].size;
    if (left != 0) {
      parts[first].data += left;
      parts[first].size -= left;
    }
  }
}

}  // namespace rt
