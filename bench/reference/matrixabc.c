/* matrixabc with plain stdio: every element with its blanks is flushed. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "clock_random.h"

static int A[5][5], B[5][5], C[5][5];

static void print(const char* caption, int m[5][5]) {
  printf("%s\r\n", caption);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      printf("%d  ", m[i][j]);
      fflush(stdout);
    }
    fputs("\r\n", stdout);
  }
}

int main(void) {
  randomize();
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      /* Draws run from 0 to 19, so elements lie between -9 and 10. */
      A[i][j] = 10 - random_below(20);
      B[i][j] = 10 - random_below(20);
    }
  print("Matrica A:", A);
  print("Matrica B:", B);
  /* Not a matrix product: with A[2][0] = 7 and B[0][3] = -4, C[2][3] is 3. Only A's first column
     and B's first row count. */
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) C[i][j] = A[i][0] + B[0][j];
  print("Matrica C:", C);
  return 0;
}
