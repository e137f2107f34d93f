/* rowminima with plain stdio: every element and every minimum is flushed. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

/* The generator: seeded once from the monotonic clock, draws by
   multiply and shift. */

static uint64_t random_state;

static void randomize(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  random_state = (uint32_t)((uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec) | 1;
}

static int random_below(int n) {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return (int)(((random_state >> 32) * (uint64_t)n) >> 32);
}

static int M[10][10], rowMin[10];

int main(void) {
  randomize();
  fputs("Ishodnaja matrica", stdout);
  fflush(stdout);
  for (int i = 0; i < 10; ++i) {
    rowMin[i] = 100;
    fputs("\r\n", stdout);
    for (int j = 0; j < 10; ++j) {
      M[i][j] = random_below(100);
      printf("%d  ", M[i][j]);
      fflush(stdout);
    }
  }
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
