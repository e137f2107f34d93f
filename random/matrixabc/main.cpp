// matrixabc: fills A and B with random integers from -9 to 10, builds C from
// the first column of A and the first row of B, and prints all three.

#include <cstdint>

#include "common/console.hpp"
#include "common/random.hpp"

using rt::finish;
using rt::random_below;
using rt::randomize;
using rt::write;
using rt::writeln;

std::int32_t A[5][5];
std::int32_t B[5][5];
std::int32_t C[5][5];

int main() {
  randomize();

  // A and B take the draws in turn, element by element.
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      A[i][j] = 10 - random_below(20);
      B[i][j] = 10 - random_below(20);
    }
  }

  writeln("Matrica A:");
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) write(A[i][j], "  ");
    writeln();
  }

  writeln("Matrica B:");
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) write(B[i][j], "  ");
    writeln();
  }

  // Row i of C is the first row of B shifted by A[i][0].
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) C[i][j] = A[i][0] + B[0][j];
  }

  writeln("Matrica C:");
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) write(C[i][j], "  ");
    writeln();
  }
  finish();
}
