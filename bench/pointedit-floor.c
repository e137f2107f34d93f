/* The floor for pointedit's job on one long line: what the system's own calls
 * and the edit's passes cost at least. The whole line is read into one region
 * of memory aligned to 2 MiB pages and given the large-page hint (room for
 * all of a regular file at once; otherwise room reserved for 4 GiB, which
 * costs nothing until it is touched), the commas before the first point are
 * dropped in place (with SSSE3 where the processor has it, 16 bytes a step,
 * as fast a way as is known), each "3" after it becomes "+" in place, and the
 * captions, head, point, tail and line break go out in one writev. Input is
 * taken as it comes: no CR, no Ctrl+Z. Timed against pointedit by
 * bench/pointedit-vs-cat.
 *
 *   gcc -O3 -I. -o pointedit-floor bench/pointedit-floor.c
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "bench/floor-write.h"

#include "common/config.hpp"
#if RT_HAVE_SSSE3_BUILD
#include <tmmintrin.h>
#endif

#define LARGE_PAGE ((size_t)2 << 20)
#define CHUNK ((size_t)256 << 10)

static char* region(size_t size) {
  char* got = mmap(NULL, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (got == MAP_FAILED) _exit(12);
  char* aligned = (char*)(((uintptr_t)got + LARGE_PAGE - 1) & ~(uintptr_t)(LARGE_PAGE - 1));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

static size_t drop_commas_scalar(char* p, size_t n, size_t kept, size_t from) {
  for (size_t i = from; i < n; ++i) {
    char c = p[i];
    p[kept] = c;
    kept += c != ',';
  }
  return kept;
}

#if RT_HAVE_SSSE3_BUILD
/* For each mask of commas in 8 bytes, the shuffle that packs the others to
 * the front. */
static uint64_t pack_shuffle[256];
static unsigned char pack_kept[256];

__attribute__((target("ssse3"))) static size_t drop_commas_ssse3(char* p, size_t n) {
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned k = 0;
    for (unsigned b = 0; b < 8; ++b) {
      if ((mask >> b & 1) == 0) pack_shuffle[mask] |= (uint64_t)b << (8 * k++);
    }
    pack_kept[mask] = (unsigned char)k;
  }
  const __m128i comma = _mm_set1_epi8(',');
  size_t kept = 0, i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128((const __m128i*)(p + i));
    unsigned commas = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma));
    unsigned low = commas & 0xFF, high = commas >> 8;
    _mm_storel_epi64((__m128i*)(p + kept), _mm_shuffle_epi8(v, _mm_loadl_epi64((const __m128i*)&pack_shuffle[low])));
    kept += pack_kept[low];
    _mm_storel_epi64((__m128i*)(p + kept),
                     _mm_shuffle_epi8(_mm_srli_si128(v, 8), _mm_loadl_epi64((const __m128i*)&pack_shuffle[high])));
    kept += pack_kept[high];
  }
  return drop_commas_scalar(p, n, kept, i);
}
#endif

static size_t drop_commas(char* p, size_t n) {
#if RT_HAVE_SSSE3_BUILD
  if (__builtin_cpu_supports("ssse3")) return drop_commas_ssse3(p, n);
#endif
  return drop_commas_scalar(p, n, 0, 0);
}

int main(void) {
  static const char caption[] = "Vvedite posledovatelnost simvolov: \r\nResultat:\r\n";
  struct stat st;
  size_t room = (size_t)4 << 30;
  if (fstat(0, &st) == 0 && S_ISREG(st.st_mode)) room = (size_t)st.st_size + 1;
  char* line = region(room);
  size_t n = 0;
  for (;;) {
    size_t want = room - n < CHUNK ? room - n : CHUNK;
    if (want == 0) break;
    ssize_t got = read(0, line + n, want);
    if (got <= 0) break;
    char* lf = memchr(line + n, '\n', (size_t)got);
    if (lf != NULL) {
      n = (size_t)(lf - line);
      break;
    }
    n += (size_t)got;
  }

  char* found = memchr(line, '.', n);
  size_t point = found ? (size_t)(found - line) : 0;
  size_t head = drop_commas(line, point);
  char* tail = found ? found + 1 : line;
  size_t tail_size = (size_t)(line + n - tail);
  for (size_t i = 0; i < tail_size; ++i) tail[i] = tail[i] == '3' ? '+' : tail[i];

  struct iovec parts[] = {
      {(char*)caption, sizeof caption - 1}, {line, head}, {".", 1}, {tail, tail_size}, {"\r\n", 2},
  };
  write_all(parts, 5);
  return 0;
}
