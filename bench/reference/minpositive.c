/* minpositive with plain stdio. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "clock_random.h"

static int a[40];

int main(void) {
  randomize();
  for (int i = 0; i < 40; ++i) a[i] = 1000 - random_below(2000);
  /* Larger than the elements, which run from -999 to 1000, so the first positive one replaces it;
     with none it stays. */
  int least = 2147483647;
  for (int i = 0; i < 40; ++i)
    if (a[i] > 0 && a[i] < least) least = a[i];
  printf("Naimenshij pologitelnij element massiva raven %d\r\n", least);
  return 0;
}
