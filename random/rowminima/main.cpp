// rowminima: prints a random 10 by 10 matrix of integers from 0 to 99, each
// value as it is drawn, then the smallest value of each row's part of the
// lower triangle (columns 1 to i of row i).

#include <cstdint>

#include "common/console.hpp"
#include "common/random.hpp"

using rt::finish;
using rt::random_below;
using rt::randomize;
using rt::write;
using rt::writeln;

std::int32_t M[10][10];
std::int32_t rowMin[10];

int main() {
  randomize();

  write("Ishodnaja matrica");
  for (int i = 0; i < 10; ++i) {
    rowMin[i] = 100;
    writeln();
    for (int j = 0; j < 10; ++j) {
      M[i][j] = random_below(100);
      write(M[i][j], "  ");
    }
  }

  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j <= i; ++j) {
      if (M[i][j] <= rowMin[i]) rowMin[i] = M[i][j];
    }
  }

  // The caption continues the line of row 10.
  writeln("Resultirujushaja matrica");
  writeln();
  for (int i = 0; i < 10; ++i) write(rowMin[i], ' ');
  finish();
}
