#pragma once
// Decimal text of integers, written into a caller's buffer.

#include <cstddef>
#include <cstdint>

namespace rt {

// Enough room for any 32-bit value, sign included.
inline constexpr std::size_t kIntegerChars = 11;

// Writes the digits of v, "-" first when negative, no blanks and no
// leading zeros. Returns the number of characters written.
std::size_t format_integer(char* out, std::int32_t v) noexcept;

// Writes the digits of v with no sign.
std::size_t format_unsigned(char* out, std::uint32_t v) noexcept;

// The same for 64-bit values: up to 20 digits.
std::size_t format_decimal(char* out, std::uint64_t v) noexcept;

// The run-time error report: "Runtime error", the code right-aligned so that
// its last digit is the 17th character, " at ", the address as eight
// upper-case hexadecimal digits, CR LF.
inline constexpr std::size_t kReportChars = 31;
std::size_t format_runtime_error(char* out, int code, std::uint32_t address) noexcept;

}  // namespace rt
