/* The floor for pointedit's job on one long line as a WASI program: what
 * WASI's own calls and the edit's passes cost at least under a runtime. The
 * line is read in 256 KiB reads into one buffer (all of a regular file's
 * size at once; otherwise grown by doubling), up to the first LF, CR or
 * Ctrl+Z, each looked for with SIMD128 as it arrives. The commas before the
 * first point are dropped in place by the SIMD128 swizzle of 16 bytes a
 * step, each "3" after it becomes "+" by a bitselect, and the captions,
 * head, point, tail and line break go out in one writev. Timed against
 * pointedit.wasm by bench/pointedit-wasi.
 *
 *   clang-14 --target=wasm32-wasi --sysroot=/usr -O2 -msimd128 -I. -c bench/pointedit-floor-wasi.c -o floor.o
 *   clang-14 --target=wasm32-wasi --sysroot=/usr -Wl,--strip-all -O0 floor.o -o floor.wasm
 *
 * (compiled and linked apart, as the wasi build does: the link's -O0 runs no
 * wasm-opt from the machine after it, and must not reach the compile)
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "bench/floor-write.h"
#include <wasm_simd128.h>

#define CHUNK ((size_t)256 << 10)

/* Index of the first LF, CR or Ctrl+Z in p[0, n), or n. */
static size_t line_end(const char* p, size_t n) {
  const v128_t lf = wasm_i8x16_splat('\n'), cr = wasm_i8x16_splat('\r'), sub = wasm_i8x16_splat(26);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    /* 64 bytes at once first: whether any byte is 26 or less. */
    if (i + 64 <= n) {
      const v128_t least = wasm_u8x16_min(wasm_u8x16_min(wasm_v128_load(p + i), wasm_v128_load(p + i + 16)),
                                          wasm_u8x16_min(wasm_v128_load(p + i + 32), wasm_v128_load(p + i + 48)));
      if (!wasm_v128_any_true(wasm_u8x16_le(least, sub))) {
        i += 48;
        continue;
      }
    }
    const v128_t v = wasm_v128_load(p + i);
    const uint32_t m = wasm_i8x16_bitmask(
        wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(v, lf), wasm_i8x16_eq(v, cr)), wasm_i8x16_eq(v, sub)));
    if (m != 0) return i + (size_t)__builtin_ctz(m);
  }
  for (; i < n; ++i) {
    if (p[i] == '\n' || p[i] == '\r' || p[i] == 26) return i;
  }
  return n;
}

static uint64_t pack_shuffle[256];
static unsigned char pack_kept[256];

static size_t drop_commas(char* p, size_t n) {
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned k = 0;
    for (unsigned b = 0; b < 8; ++b) {
      if ((mask >> b & 1) == 0) pack_shuffle[mask] |= (uint64_t)b << (8 * k++);
    }
    pack_kept[mask] = (unsigned char)k;
  }
  const v128_t comma = wasm_i8x16_splat(','), eight = wasm_i8x16_splat(8);
  size_t kept = 0, i = 0;
  for (; i + 16 <= n; i += 16) {
    const v128_t v = wasm_v128_load(p + i);
    const uint32_t commas = wasm_i8x16_bitmask(wasm_i8x16_eq(v, comma));
    const uint32_t low = commas & 0xFF, high = commas >> 8;
    wasm_v128_store64_lane(p + kept, wasm_i8x16_swizzle(v, wasm_v128_load64_zero(&pack_shuffle[low])), 0);
    kept += pack_kept[low];
    wasm_v128_store64_lane(
        p + kept, wasm_i8x16_swizzle(v, wasm_i8x16_add(wasm_v128_load64_zero(&pack_shuffle[high]), eight)), 0);
    kept += pack_kept[high];
  }
  for (; i < n; ++i) {
    p[kept] = p[i];
    kept += p[i] != ',';
  }
  return kept;
}

static void plus_for_three(char* p, size_t n) {
  const v128_t three = wasm_i8x16_splat('3'), plus = wasm_i8x16_splat('+');
  size_t i = 0;
  /* Four vectors loaded, then four stored. */
  for (; i + 64 <= n; i += 64) {
    v128_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = wasm_v128_load(p + i + 16 * k);
    for (int k = 0; k < 4; ++k) wasm_v128_store(p + i + 16 * k, wasm_v128_bitselect(plus, v[k], wasm_i8x16_eq(v[k], three)));
  }
  for (; i < n; ++i) p[i] = p[i] == '3' ? '+' : p[i];
}

int main(void) {
  static const char caption[] = "Vvedite posledovatelnost simvolov: \r\nResultat:\r\n";
  struct stat st;
  size_t room = CHUNK;
  if (fstat(0, &st) == 0 && S_ISREG(st.st_mode)) room = (size_t)st.st_size + 1;
  char* line = malloc(room);
  if (line == NULL) _exit(12);
  size_t n = 0;
  for (;;) {
    if (n == room) {
      room *= 2;
      line = realloc(line, room);
      if (line == NULL) _exit(12);
    }
    size_t want = room - n < CHUNK ? room - n : CHUNK;
    ssize_t got = read(0, line + n, want);
    if (got <= 0) break;
    size_t end = line_end(line + n, (size_t)got);
    n += end;
    if (end < (size_t)got) break;
  }

  char* found = memchr(line, '.', n);
  size_t point = found ? (size_t)(found - line) : 0;
  size_t head = drop_commas(line, point);
  char* tail = found ? found + 1 : line;
  size_t tail_size = (size_t)(line + n - tail);
  plus_for_three(tail, tail_size);

  struct iovec parts[] = {
      {(char*)caption, sizeof caption - 1}, {line, head}, {".", 1}, {tail, tail_size}, {"\r\n", 2},
  };
  write_all(parts, 5);
  return 0;
}
