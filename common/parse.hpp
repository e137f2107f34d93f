#pragma once
// The grammar of an integer answer, over one word already cut from the input.

#include <cstdint>
#include <string_view>

namespace rt {

struct IntegerResult {
  std::int32_t value;
  bool ok;
};

// An optional "+" or "-", then either decimal digits whose signed value lies
// in the 32-bit range, or "$", "x", "X", "0x" or "0X" and hexadecimal digits
// whose value fits in 32 bits. A hexadecimal value is a 32-bit pattern
// (FFFFFFFF is -1) and a "-" negates it with wrap-around. Anything else is
// rejected with ok = false and value 0.
IntegerResult parse_integer(std::string_view word) noexcept;

}  // namespace rt
