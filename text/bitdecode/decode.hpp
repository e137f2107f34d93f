#pragma once
// The decoding of bitdecode. The first symbol of the answer gives the start
// value; each further symbol keeps the value ("1") or changes it ("0").
// Every character other than "0" counts as a "1".
//
//   1011001110  ->  1000100001

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

// How many symbols the answer is asked for, decoded and printed.
inline constexpr std::int32_t kSymbols = 10;

using Symbols = std::array<bool, kSymbols>;

// Decodes the first kSymbols characters of the answer, or every character
// of a shorter one, into decoded[0, count); returns count. Nothing beyond
// the answer's end is looked at.
inline std::size_t decode_symbols(std::string_view answer, Symbols& decoded) {
  const std::size_t count = answer.size() < decoded.size() ? answer.size() : decoded.size();
  for (std::size_t k = 0; k < count; ++k) {
    const bool input = answer[k] != '0';
    decoded[k] = k == 0 ? input : input == decoded[k - 1];
  }
  return count;
}

}  // namespace text
