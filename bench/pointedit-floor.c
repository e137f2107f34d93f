/* The floor for pointedit's job on one long line: what the system's own calls
 * cost at least. The whole line is read into one region of memory aligned to
 * 2 MiB pages and given the large-page hint (room for all of a regular file
 * at once; otherwise room reserved for 4 GiB, which costs nothing until it is
 * touched), the commas before the first point are dropped in place, each "3"
 * after it becomes "+" in place, and the captions, head, point, tail and line
 * break go out in one writev. Input is taken as it comes: no CR, no Ctrl+Z.
 * Timed against pointedit by bench/pointedit-vs-cat.
 *
 *   gcc -O2 -o pointedit-floor bench/pointedit-floor.c
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#define LARGE_PAGE ((size_t)2 << 20)
#define CHUNK ((size_t)256 << 10)

static char* region(size_t size) {
  char* got = mmap(NULL, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (got == MAP_FAILED) _exit(12);
  char* aligned = (char*)(((uintptr_t)got + LARGE_PAGE - 1) & ~(uintptr_t)(LARGE_PAGE - 1));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

static void write_all(struct iovec* parts, int count) {
  while (count > 0) {
    ssize_t done = writev(1, parts, count);
    if (done < 0) _exit(1);
    while (count > 0 && (size_t)done >= parts->iov_len) {
      done -= (ssize_t)parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = (char*)parts->iov_base + done;
      parts->iov_len -= (size_t)done;
    }
  }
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
  size_t head = 0;
  for (size_t i = 0; i < point; ++i) {
    char c = line[i];
    line[head] = c;
    head += c != ',';
  }
  char* tail = found ? found + 1 : line;
  size_t tail_size = (size_t)(line + n - tail);
  for (size_t i = 0; i < tail_size; ++i) tail[i] = tail[i] == '3' ? '+' : tail[i];

  struct iovec parts[] = {
      {(char*)caption, sizeof caption - 1}, {line, head}, {".", 1}, {tail, tail_size}, {"\r\n", 2},
  };
  write_all(parts, 5);
  return 0;
}
