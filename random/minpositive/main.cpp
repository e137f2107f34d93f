// minpositive: draws forty integers from -999 to 1000 and prints the
// smallest positive one, or 2147483647 when none is positive.

#include <cstdint>

#include "common/console.hpp"
#include "common/random.hpp"

using rt::finish;
using rt::random_below;
using rt::randomize;
using rt::writeln;

std::int32_t element[40];
std::int32_t smallest;

int main() {
  randomize();

  for (int k = 0; k < 40; ++k) element[k] = 1000 - random_below(2000);

  smallest = 2147483647;
  for (int k = 0; k < 40; ++k) {
    if (element[k] > 0 && element[k] < smallest) smallest = element[k];
  }

  writeln("Naimenshij pologitelnij element massiva raven ", smallest);
  finish();
}
