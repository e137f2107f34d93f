#ifndef CLOCK_RANDOM_H
#define CLOCK_RANDOM_H
#include <stdint.h>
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

#endif
