/* kopecks with plain stdio. */
#include <stdio.h>

int main(void) {
  int n = 0;
  fputs("Vvedite N: ", stdout);
  fflush(stdout);
  if (scanf("%d", &n) != 1) n = 0;
  printf("Summa ravna %d rub. ", n / 100);
  fflush(stdout);
  /* A remainder below 10 needs its leading zero: 1205 prints as 12 rub. 05 kop. */
  if (n % 100 < 10) {
    putchar('0');
    fflush(stdout);
  }
  printf("%d kop.", n % 100);
  fflush(stdout);
  return 0;
}
