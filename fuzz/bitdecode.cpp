// The decoding of bitdecode over arbitrary answers: min(10, length) symbols;
// the first is the first input symbol, each later one equals the one before
// exactly when its input symbol is true (not "0"), and so each is the first
// input symbol changed once for every "0" among the input symbols from the
// second up to its own. The answer lies in a buffer of its own size, so that
// a look past its end is caught.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/source.hpp"
#include "text/bitdecode/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> copy(new char[size]);
  std::copy(data, data + size, copy.get());
  const std::string_view answer(copy.get(), size);

  text::Symbols decoded{};
  const std::size_t count = text::decode_symbols(answer, decoded);
  const std::size_t want = size < 10 ? size : 10;
  if (count != want) fuzz::fail("not min(10, length) symbols", data, size);

  // Read two ways: as the count of changes so far, and step by step (a
  // symbol equals the one before exactly when its input symbol is true).
  bool changes = false;
  for (std::size_t k = 0; k < count; ++k) {
    const bool input = answer[k] != '0';
    if (k > 0 && !input) changes = !changes;
    const bool first = answer[0] != '0';
    if (decoded[k] != (first != changes)) fuzz::fail("a symbol is not the first changed once per later \"0\"", data, size);
    if (k > 0 && decoded[k] != (input == decoded[k - 1])) fuzz::fail("a symbol breaks the running rule", data, size);
  }
  return 0;
}
