/* bitdecode with plain stdio: each decoded symbol is flushed on its own. */
#include <stdio.h>

int main(void) {
  char line[64] = {0};
  fputs("Vvedite posledovatelnost 0 i 1 is 10 simvolov:\r\n", stdout);
  if (!fgets(line, sizeof line, stdin)) line[0] = 0;
  fputs("Rasshifrovka: \r\n", stdout);
  int value = line[0] != '0';
  for (int k = 0; k < 10; ++k) {
    if (k > 0 && line[k] == '0') value = !value;
    putchar(value ? '1' : '0');
    fflush(stdout);
  }
  return 0;
}
