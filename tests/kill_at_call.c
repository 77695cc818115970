/* Preloaded into the binary by the fault tests: counts every call that changes a file
 * (write, pwrite, rename, unlink, ftruncate, fallocate, opening with O_CREAT or O_TRUNC)
 * and kills the process with SIGKILL just before call number ZAVRIN_KILL_AT, or stops it
 * with SIGSTOP just before call number ZAVRIN_STOP_AT (the test continues it with
 * SIGCONT). At exit the count is written to the file named by ZAVRIN_CALL_COUNT_FILE. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_long calls;
static long killAt = -1;
static long stopAt = -1;

__attribute__((constructor)) static void setup(void) {
  const char* at = getenv("ZAVRIN_KILL_AT");
  if (at) killAt = atol(at);
  const char* stop = getenv("ZAVRIN_STOP_AT");
  if (stop) stopAt = atol(stop);
}

__attribute__((destructor)) static void report(void) {
  const char* file = getenv("ZAVRIN_CALL_COUNT_FILE");
  if (!file) return;
  FILE* out = fopen(file, "w");
  if (!out) return;
  fprintf(out, "%ld\n", (long)atomic_load(&calls));
  fclose(out);
}

static void count(void) {
  long n = atomic_fetch_add(&calls, 1) + 1;
  if (n == killAt) raise(SIGKILL);
  if (n == stopAt) raise(SIGSTOP);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int isOutputFd(int fd) {
  return fd > 2;
}

ssize_t write(int fd, const void* buf, size_t n) {
  if (isOutputFd(fd)) count();
  return NEXT(write)(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  count();
  return NEXT(pwrite)(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
  count();
  return NEXT(pwrite64)(fd, buf, n, off);
}
int rename(const char* a, const char* b) {
  count();
  return NEXT(rename)(a, b);
}
int renameat(int d1, const char* a, int d2, const char* b) {
  count();
  return NEXT(renameat)(d1, a, d2, b);
}
int unlink(const char* p) {
  count();
  return NEXT(unlink)(p);
}
int ftruncate(int fd, off_t len) {
  count();
  return NEXT(ftruncate)(fd, len);
}
int ftruncate64(int fd, off_t len) {
  count();
  return NEXT(ftruncate64)(fd, len);
}
int fallocate(int fd, int mode, off_t off, off_t len) {
  count();
  return NEXT(fallocate)(fd, mode, off, len);
}
int posix_fallocate(int fd, off_t off, off_t len) {
  count();
  return NEXT(posix_fallocate)(fd, off, len);
}
static int openCounted(int flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0;
}
int open(const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = va_arg(ap, mode_t);
  va_end(ap);
  if (openCounted(flags)) count();
  return NEXT(open)(p, flags, mode);
}
int open64(const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = va_arg(ap, mode_t);
  va_end(ap);
  if (openCounted(flags)) count();
  return NEXT(open64)(p, flags, mode);
}
int openat(int dir, const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = va_arg(ap, mode_t);
  va_end(ap);
  if (openCounted(flags)) count();
  return NEXT(openat)(dir, p, flags, mode);
}
