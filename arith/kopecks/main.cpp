// kopecks: asks for an amount N in kopecks and prints it as whole rubles and
// a two-digit kopeck field, "Summa ravna 123 rub. 45 kop.".
//
// A negative amount is printed as the same amount with its sign: "-" before
// the ruble count, then the rubles and kopecks of its magnitude, so -5 is
// "-0 rub. 05 kop.".

#include <cstdint>

#include "common/console.hpp"

using rt::finish;
using rt::read_integer;
using rt::write;

std::int32_t N;
bool Negative;
std::uint32_t Magnitude;
std::int32_t Rubles;
std::int32_t Kopecks;

int main() {
  write("Vvedite N: ");
  N = read_integer();

  // The magnitude is taken in unsigned arithmetic, so that -2147483648 has
  // one as well; its ruble count and kopeck count both fit an Integer.
  Negative = N < 0;
  Magnitude = Negative ? 0u - static_cast<std::uint32_t>(N) : static_cast<std::uint32_t>(N);
  Rubles = static_cast<std::int32_t>(Magnitude / 100);
  Kopecks = static_cast<std::int32_t>(Magnitude % 100);

  write("Summa ravna ", Negative ? "-" : "", Rubles, " rub. ");
  if (Kopecks < 10) write('0');
  write(Kopecks, " kop.");
  finish();
}
