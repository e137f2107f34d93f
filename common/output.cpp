#include "common/output.hpp"

#include <cstring>

#include "common/platform.hpp"

namespace rt {

Output::Output(std::size_t capacity) : capacity_(capacity < kDefaultCapacity ? capacity : kDefaultCapacity) {}

void Output::append(std::string_view bytes) {
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  if (bytes.size() < capacity_ / 2) {
    flush();
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  const std::size_t pending = used_;
  used_ = 0;
  if (error_ == 0) write_all(buffer_, pending, bytes.data(), bytes.size());
}

void Output::flush() {
  const std::size_t pending = used_;
  used_ = 0;
  if (pending != 0 && error_ == 0) write_all(buffer_, pending, nullptr, 0);
}

void Output::write_all(const char* first, std::size_t n1, const char* second, std::size_t n2) {
  while (n1 + n2 != 0) {
    const platform::WriteResult done = platform::write_output({first, n1}, {second, n2});
    if (done.error != 0) {
      error_ = done.error;
      return;
    }
    std::size_t left = done.bytes;
    const std::size_t from_first = left < n1 ? left : n1;
    first += from_first;
    n1 -= from_first;
    left -= from_first;
    second += left;
    n2 -= left;
  }
}

}  // namespace rt
