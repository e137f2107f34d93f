// Integer answers.
//
// 1. The whole input as one word: parse_integer accepts it exactly when the
//    word is in the grammar and its value in range, and then with the value
//    std::from_chars gives (decimal) or the 32-bit pattern of the hexadecimal
//    digits, negated with wrap-around after a "-".
// 2. The input after its first byte as the answers of a run of read
//    statements (skip blanks, a word of at most 32 bytes, skip line) through
//    rt::Input, a pipe or a file, with a small buffer: the words cut are the
//    first word, cut to 32 bytes, of every line holding a non-blank byte, up
//    to the first Ctrl+Z, and each parses as in 1.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "common/input.hpp"
#include "common/read_number.hpp"
#include "fuzz/source.hpp"

namespace {

constexpr std::size_t kWord = 32;

// The value the word stands for, or nothing when it is malformed.
std::optional<std::int32_t> expected_integer(std::string_view word) {
  static const std::regex grammar(R"([+-]?(?:([0-9]+)|(?:\$|[xX]|0[xX])([0-9A-Fa-f]+)))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(word.begin(), word.end(), m, grammar)) return std::nullopt;
  const bool negative = word.front() == '-';
  if (m[1].matched) {
    const std::string text = (negative ? "-" : "") + m[1].str();
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  }
  const std::string digits = m[2].str();
  std::uint32_t pattern = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

void check_word(std::string_view word) {
  const rt::Result<std::int32_t> got = rt::parse_integer(word);
  const std::optional<std::int32_t> want = expected_integer(word);
  if (want.has_value() != got.ok()) {
    fuzz::fail(got.ok() ? "parse_integer accepts a word outside the grammar"
                        : "parse_integer rejects a word of the grammar",
               word.data(), word.size());
  }
  if (got.ok() && got.value != *want) fuzz::fail("parse_integer gives another value", word.data(), word.size());
  if (!got.ok() && (got.value != 0 || got.fault != rt::Fault::malformed_number)) {
    fuzz::fail("a rejected word is not a malformed number of value 0", word.data(), word.size());
  }
}

bool blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The words a run of read statements takes, found line by line.
std::vector<std::string> expected_words(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(rt::kEndOfInput));
  std::vector<std::string> words;
  for (;;) {
    const std::size_t lf = bytes.find('\n');
    const std::string_view line = bytes.substr(0, lf);
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !blank(line[j]) && j - i < kWord) ++j;
    if (j > i) words.emplace_back(line.substr(i, j - i));
    if (lf == std::string_view::npos) return words;
    bytes.remove_prefix(lf + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  check_word(all);
  if (size == 0) return 0;

  const std::string_view stream = all.substr(1);
  const std::size_t capacity = 1 + data[0] % 64;
  const bool pipe = data[0] >= 128;
  const int fd = fuzz::open_source(data + 1, size - 1, pipe);
  std::vector<std::string> words;
  {
    const support::Redirect stdin_from(0, fd);
    rt::Input in(capacity);
    // Every statement consumes at least one line, so one more than there
    // are bytes is past the end for sure.
    for (std::size_t k = 0; k <= stream.size(); ++k) {
      if (in.skip_blanks()) {
        const std::string_view word = in.word(kWord);
        check_word(word);
        words.emplace_back(word);
      }
      in.skip_line();
    }
    if (in.error() != 0) fuzz::fail("a read of the source was refused", data, size);
  }
  ::close(fd);
  if (words != expected_words(stream)) fuzz::fail("the words cut differ from the lines' first words", data, size);
  return 0;
}
