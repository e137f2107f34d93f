/* What the floor programs (bench/pointedit-floor.c, natively, and
 * bench/pointedit-floor-wasi.c, on WASI) write with: every part of one
 * gathered write to standard output, a write that takes only some of the
 * bytes followed by one for the rest; a refused write ends the program. */
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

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
