// factorial: asks for X and prints X! in unsigned 32-bit arithmetic, every
// product kept modulo 2^32.

#include <cstdint>

#include "common/console.hpp"

using rt::finish;
using rt::read_integer;
using rt::write;

std::int32_t X;
std::uint32_t Result;

// x! modulo 2^32, one level of recursion per factor.
std::uint32_t fact(std::uint32_t x) {
  // From 34 on the product holds the factor 2 at least 32 times (34! has it
  // exactly 32 times), so modulo 2^32 it is 0. Returning that at once keeps
  // every argument, the unsigned forms of negative X included, to at most
  // 33 levels.
  if (x >= 34) return 0;
  if (x <= 1) return 1;
  return x * fact(x - 1);
}

int main() {
  write("Vvedite X: ");
  X = read_integer();

  // X is handed over as its 32-bit pattern: a negative X is 2^31 or more.
  Result = fact(static_cast<std::uint32_t>(X));

  write("Faktorial X raven ", Result);
  finish();
}
