/* The floor of the site's start-up time: a WASI program that does no more
   than write a caption and wait for a line, through the same page. */
#include <unistd.h>

int main(void) {
  static const char caption[] = "floor: ready ";
  char answer[256];
  if (write(1, caption, sizeof caption - 1) != (ssize_t)(sizeof caption - 1)) return 1;
  return read(0, answer, sizeof answer) < 0 ? 2 : 0;
}
