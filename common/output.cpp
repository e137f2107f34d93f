#include "common/output.hpp"

#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace rt {

Output::Output(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), buffer_(new char[capacity]) {}

void Output::append(std::string_view bytes) {
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  if (bytes.size() < capacity_ / 2) {
    flush();
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  const std::size_t pending = used_;
  used_ = 0;
  if (error_ == 0) write_all(buffer_.get(), pending, bytes.data(), bytes.size());
}

void Output::flush() {
  const std::size_t pending = used_;
  used_ = 0;
  if (pending != 0 && error_ == 0) write_all(buffer_.get(), pending, nullptr, 0);
}

bool Output::write_all(const char* first, std::size_t n1, const char* second, std::size_t n2) {
  while (n1 + n2 != 0) {
    iovec parts[2] = {{const_cast<char*>(first), n1}, {const_cast<char*>(second), n2}};
    const ssize_t done = n1 != 0 ? ::writev(fd_, parts, n2 != 0 ? 2 : 1) : ::writev(fd_, parts + 1, 1);
    if (done < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    auto left = static_cast<std::size_t>(done);
    const std::size_t from_first = left < n1 ? left : n1;
    first += from_first;
    n1 -= from_first;
    left -= from_first;
    second += left;
    n2 -= left;
  }
  return true;
}

}  // namespace rt
