/* Preloaded into the binary by the changing-input tests: watches the opens of one file,
 * named by ZAVRIN_WATCH_FILE (a name matched against the end of each opened path). Just
 * before the first read from such an open file, the file is extended with a hole to
 * ZAVRIN_GROW_TO bytes when that is set, so it grows after its size was taken and while it
 * is being read, deterministically. At exit the number of opens of the file is written to
 * the file named by ZAVRIN_OPEN_COUNT_FILE. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 1024

static const char* watched;
static long long growTo = -1;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static long opens;
static int grown;
static char tracked[MAX_FDS];
static char grownPath[4096];

ssize_t __read_chk(int fd, void* buffer, size_t n, size_t size);

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

__attribute__((constructor)) static void setup(void) {
  watched = getenv("ZAVRIN_WATCH_FILE");
  const char* to = getenv("ZAVRIN_GROW_TO");
  if (to) growTo = atoll(to);
}

__attribute__((destructor)) static void report(void) {
  const char* file = getenv("ZAVRIN_OPEN_COUNT_FILE");
  if (!file) return;
  FILE* out = fopen(file, "w");
  if (!out) return;
  fprintf(out, "%ld\n", opens);
  fclose(out);
}

static int isWatched(const char* path) {
  if (!watched || !path) return 0;
  size_t n = strlen(path), w = strlen(watched);
  return n >= w && strcmp(path + n - w, watched) == 0 && (n == w || path[n - w - 1] == '/');
}

static int opened(const char* path, int fd) {
  if (fd >= 0 && fd < MAX_FDS && isWatched(path)) {
    pthread_mutex_lock(&lock);
    ++opens;
    tracked[fd] = 1;
    if (!grownPath[0]) snprintf(grownPath, sizeof grownPath, "%s", path);
    pthread_mutex_unlock(&lock);
  }
  return fd;
}

static void beforeRead(int fd) {
  if (fd < 0 || fd >= MAX_FDS || growTo < 0) return;
  pthread_mutex_lock(&lock);
  if (tracked[fd] && !grown) {
    grown = 1;
    if (truncate(grownPath, (off_t)growTo) != 0) perror("grow_on_read: truncate");
  }
  pthread_mutex_unlock(&lock);
}

static mode_t modeOf(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

int open(const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return opened(p, NEXT(open)(p, flags, mode));
}
int open64(const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return opened(p, NEXT(open64)(p, flags, mode));
}
int openat(int dir, const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return opened(p, NEXT(openat)(dir, p, flags, mode));
}
int openat64(int dir, const char* p, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return opened(p, NEXT(openat64)(dir, p, flags, mode));
}
int close(int fd) {
  if (fd >= 0 && fd < MAX_FDS) {
    pthread_mutex_lock(&lock);
    tracked[fd] = 0;
    pthread_mutex_unlock(&lock);
  }
  return NEXT(close)(fd);
}
ssize_t read(int fd, void* buffer, size_t n) {
  beforeRead(fd);
  return NEXT(read)(fd, buffer, n);
}
ssize_t __read_chk(int fd, void* buffer, size_t n, size_t size) {
  beforeRead(fd);
  return NEXT(__read_chk)(fd, buffer, n, size);
}
