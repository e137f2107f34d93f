/*
 * Keeps the bytes of a line in one of three states: no storage (capacity 0, data_ at none_), a
 * heap block, or a region mapped by the platform layer. Growth goes through reserve(), which moves
 * a line from the heap to a region once it needs platform::kLargePage bytes or more. The noexcept
 * steps report lack of memory as false and leave the line as it was; the constructors, resize()
 * and append() turn that into the end of the run.
 */
#include "common/line.hpp"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/fail.hpp"
#include "common/platform.hpp"

namespace rt {
namespace {

// The first capacity a growing line takes.
constexpr std::size_t kFirstCapacity = 64;

[[noreturn]] void no_memory(CallSite here) { fail(system_fault(platform::out_of_memory_code()), here); }

}  // namespace

Line::Line(std::string_view text, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  if (!assign(text)) no_memory(here);
}

Line::Line(const Line& other, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  if (!assign(other.view())) no_memory(here);
}

// The source is left with no storage, so its destructor frees nothing.
Line::Line(Line&& other) noexcept
    : data_(std::exchange(other.data_, none_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

// The parameter is already a copy or a moved line, so swapping suffices: it carries the old
// storage away and releases it, and self-assignment needs no test.
Line& Line::operator=(Line other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

Line::~Line() { release(); }

void Line::release() noexcept {
  if (mapped_) {
    platform::unmap_region({data_, capacity_});
  } else if (capacity_ != 0) {
    std::free(data_);
  }
  data_ = none_;
  size_ = 0;
  capacity_ = 0;
  mapped_ = false;
}

bool Line::assign(std::string_view text) noexcept {
  if (!reserve(text.size())) return false;
  // memmove, since text may be a view of this line; such a view fits the capacity, so reserve()
  // has not moved the bytes.
  if (!text.empty()) std::memmove(data_, text.data(), text.size());
  size_ = text.size();
  return true;
}

void Line::resize(std::size_t n, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  if (n > size_) {
    if (!make_room(n - size_)) no_memory(here);
    std::memset(data_ + size_, 0, n - size_);
  }
  size_ = n;
}

void Line::append(std::string_view bytes, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  if (!try_append(bytes)) no_memory(here);
}

bool Line::reserve(std::size_t n) noexcept {
  if (n <= capacity_) return true;
  if (mapped_) {
    const platform::Region grown = platform::grow_region({data_, capacity_}, n);
    if (grown.data == nullptr) return false;
    data_ = grown.data;
    capacity_ = grown.size;
    return true;
  }
  if (n < platform::kLargePage) {
    // With capacity 0, data_ is no heap pointer and must not reach realloc.
    void* const grown = std::realloc(capacity_ != 0 ? data_ : nullptr, n);
    if (grown == nullptr) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = n;
    return true;
  }
  // From the heap into a region of its own.
  const platform::Region region = platform::map_region(n);
  if (region.data == nullptr) return false;
  if (size_ != 0) std::memcpy(region.data, data_, size_);
  if (capacity_ != 0) std::free(data_);
  data_ = region.data;
  // The region's own size is kept, as later grow, shrink and unmap calls are given it.
  capacity_ = region.size;
  mapped_ = true;
  return true;
}

bool Line::make_room(std::size_t n) noexcept {
  if (n <= capacity_ - size_) return true;
  // Tested by subtraction, so that size_ + n below cannot wrap.
  if (n > kWholeLine - size_) return false;
  const std::size_t need = size_ + n;
  // On the heap a line doubles: its copies are short. A region grows by the
  // step the platform gives: an eighth where it grows in place or moves its
  // pages rather than the bytes, so that a long line keeps little spare.
  std::size_t grown;
  if (capacity_ < platform::kLargePage) {
    // With capacity 64, size 60 and n = 10, need is 70 and grown becomes 128.
    grown = capacity_ < kFirstCapacity ? kFirstCapacity : capacity_;
    while (grown < need && grown <= kWholeLine / 2) grown *= 2;
  } else {
    const std::size_t step = platform::region_growth(capacity_);
    grown = capacity_ <= kWholeLine - step ? capacity_ + step : kWholeLine;
  }
  // If the roomier size is refused, the bare need may still be granted.
  return reserve(grown >= need ? grown : need) || reserve(need);
}

bool Line::try_append(std::string_view bytes) noexcept {
  if (!make_room(bytes.size())) return false;
  if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

void Line::release_spare() noexcept {
  if (!mapped_) return;
  const platform::Region left = platform::shrink_region({data_, capacity_}, size_);
  // No region remains, so the line returns to the state without storage.
  if (left.data == nullptr) {
    data_ = none_;
    capacity_ = 0;
    mapped_ = false;
  } else {
    capacity_ = left.size;
  }
}

}  // namespace rt
