#include "common/format.hpp"

namespace rt {

std::size_t format_unsigned(char* out, std::uint32_t v) noexcept { return format_decimal(out, v); }

std::size_t format_decimal(char* out, std::uint64_t v) noexcept {
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

std::size_t format_integer(char* out, std::int32_t v) noexcept {
  if (v >= 0) return format_unsigned(out, static_cast<std::uint32_t>(v));
  out[0] = '-';
  // The magnitude in unsigned arithmetic, so the most negative value is fine.
  return 1 + format_unsigned(out + 1, 0u - static_cast<std::uint32_t>(v));
}

std::size_t format_runtime_error(char* out, int code, std::uint32_t address) noexcept {
  constexpr char kTemplate[] = "Runtime error     at 00000000\r\n";
  static_assert(sizeof kTemplate - 1 == kReportChars);
  for (std::size_t i = 0; i < kReportChars; ++i) out[i] = kTemplate[i];
  char digits[kIntegerChars];
  const std::size_t n = format_integer(digits, code);
  // The code may spill to the left over the template's blanks, never past them.
  const std::size_t shown = n < 4 ? n : 4;
  for (std::size_t i = 0; i < shown; ++i) out[17 - shown + i] = digits[n - shown + i];
  for (int i = 28; i >= 21; --i, address >>= 4) out[i] = "0123456789ABCDEF"[address & 0xF];
  return kReportChars;
}

}  // namespace rt
