/* minpositive with plain stdio. */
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

static int a[40];

int main(void) {
  randomize();
  for (int i = 0; i < 40; ++i) a[i] = 1000 - random_below(2000);
  int least = 2147483647;
  for (int i = 0; i < 40; ++i)
    if (a[i] > 0 && a[i] < least) least = a[i];
  printf("Naimenshij pologitelnij element massiva raven %d\r\n", least);
  return 0;
}
