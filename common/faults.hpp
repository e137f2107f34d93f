#pragma once
// Every code a run can end with, named once, and the one shape in which a
// step of the library hands back a value together with what went wrong.
//
//   Result<double> r = round_to_double(x);
//   if (!r.ok()) fail(r.fault, here);

#include <cstdint>

namespace rt {

// The code of the run-time error report, which is also the exit status.
// Codes that come from the operating system (a refused read or write) pass
// through system_fault() and keep their own value.
enum class Fault : std::uint8_t {
  none = 0,
  malformed_number = 106,   // an answer that is not a number of its kind
  division_by_zero = 200,   // extended arithmetic: a zero divisor
  overflow = 205,           // a finite value too large for a double
  invalid_operation = 207,  // a not-a-number result reaches a double
};

// The system's error code as a fault: cut to its low eight bits, and never
// taken for "no fault" (a code whose low bits are all zero reads as 1).
constexpr Fault system_fault(int code) noexcept {
  const auto low = static_cast<std::uint8_t>(code & 0xFF);
  return static_cast<Fault>(low != 0 ? low : 1);
}

constexpr int code_of(Fault f) noexcept { return static_cast<int>(f); }

// A value and the fault met while making it; the value is meaningless
// unless ok(), save where a step says what it holds after a fault.
template <class T>
struct [[nodiscard]] Result {
  T value{};
  Fault fault = Fault::none;

  constexpr bool ok() const noexcept { return fault == Fault::none; }
};

}  // namespace rt
