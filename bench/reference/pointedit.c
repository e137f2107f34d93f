/* pointedit with plain stdio: one line read with getline, edited in place. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char* line = NULL;
  size_t cap = 0;
  fputs("Vvedite posledovatelnost simvolov: \r\n", stdout);
  ssize_t n = getline(&line, &cap, stdin);
  if (n < 0) n = 0;
  /* getline keeps the line break. The LF has to go first, since the CR of a CR LF pair is last
     only after that. */
  if (n > 0 && line[n - 1] == '\n') --n;
  if (n > 0 && line[n - 1] == '\r') --n;
  fputs("Resultat:\r\n", stdout);
  char* point = memchr(line, '.', (size_t)n);
  size_t head = 0, at = point ? (size_t)(point - line) : 0;
  if (point) {
    /* Commas before the first point are dropped in place; head never passes i, so no unread byte
       is overwritten. "a,3.b3" comes out as "a3.b+". */
    for (size_t i = 0; i < at; ++i)
      if (line[i] != ',') line[head++] = line[i];
    fwrite(line, 1, head, stdout);
    ++at;
  }
  putchar('.');
  for (size_t i = at; i < (size_t)n; ++i)
    if (line[i] == '3') line[i] = '+';
  fwrite(line + at, 1, (size_t)n - at, stdout);
  fputs("\r\n", stdout);
  free(line);
  return 0;
}
