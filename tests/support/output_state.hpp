#pragma once
// What the tests ask of the library's objects beyond their operations: the
// bytes an Output has waiting in its buffer, and gathered writes of two
// parts through the platform layer.

#include <cstddef>

#include "common/output.hpp"
#include "common/platform.hpp"

namespace rt::detail {

struct OutputState {
  // Bytes waiting in the buffer (held pieces not counted).
  static std::size_t pending(const Output& out) { return out.used_; }
};

}  // namespace rt::detail

namespace testsupport {

inline std::size_t pending(const rt::Output& out) { return rt::detail::OutputState::pending(out); }

// One gathered write of two parts.
inline rt::platform::WriteResult write_output(rt::platform::Bytes first, rt::platform::Bytes second) {
  const rt::platform::Bytes parts[] = {first, second};
  return rt::platform::write_output(parts, 2);
}

}  // namespace testsupport
