/* factorial with plain stdio. */
#include <stdio.h>

static unsigned fact(unsigned x) { return x <= 1 ? 1 : x * fact(x - 1); }

int main(void) {
  int x = 0;
  fputs("Vvedite X: ", stdout);
  fflush(stdout);
  if (scanf("%d", &x) != 1) x = 0;
  /* 34! holds 32 factors of two, so it is 0 modulo 2^32; a negative x converts far above 33. */
  printf("Faktorial X raven %u", (unsigned)x < 34 ? fact((unsigned)x) : 0u);
  fflush(stdout);
  return 0;
}
