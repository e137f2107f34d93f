/* rowminima with plain stdio: every element and every minimum is flushed. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "clock_random.h"

static int M[10][10], rowMin[10];

int main(void) {
  randomize();
  fputs("Ishodnaja matrica", stdout);
  fflush(stdout);
  for (int i = 0; i < 10; ++i) {
    /* Above every draw (0 to 99), so the first element compared replaces it. */
    rowMin[i] = 100;
    fputs("\r\n", stdout);
    for (int j = 0; j < 10; ++j) {
      M[i][j] = random_below(100);
      printf("%d  ", M[i][j]);
      fflush(stdout);
    }
  }
  /* Only the diagonal and what lies left of it count: row 0 looks at one element, row 9 at all
     ten. */
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j <= i; ++j)
      if (M[i][j] <= rowMin[i]) rowMin[i] = M[i][j];
  fputs("Resultirujushaja matrica\r\n\r\n", stdout);
  for (int i = 0; i < 10; ++i) {
    printf("%d ", rowMin[i]);
    fflush(stdout);
  }
  return 0;
}
