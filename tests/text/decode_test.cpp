// bitdecode's decoding of an answer into its symbols.

#include "text/bitdecode/decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string decoded(std::string_view answer) {
  text::Symbols symbols{};
  const std::size_t count = text::decode_symbols(answer, symbols);
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += symbols[k] ? '1' : '0';
  return out;
}

TEST(DecodeSymbols, TableAndShortAnswers) {
  EXPECT_EQ(decoded("1011001110"), "1000100001");
  EXPECT_EQ(decoded("0000000000"), "0101010101");
  EXPECT_EQ(decoded("0101010101"), "0011001100");
  EXPECT_EQ(decoded("2a0x000000"), "1100101010");
  EXPECT_EQ(decoded("1010101010xyz"), "1001100110");
  EXPECT_EQ(decoded(""), "");
  EXPECT_EQ(decoded("0"), "0");
  EXPECT_EQ(decoded("101"), "100");
  EXPECT_EQ(decoded(std::string_view("\0" "0", 2)), "10");
}

// Only the characters the view holds are looked at, even where more
// follow in memory.
TEST(DecodeSymbols, LooksAtNothingPastTheAnswer) {
  const std::string all = "1000000000";
  EXPECT_EQ(decoded(std::string_view(all).substr(0, 4)), "1010");
}

}  // namespace
