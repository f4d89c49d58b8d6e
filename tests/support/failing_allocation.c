/* Preloaded into the command by the allocation-failure and translation
   suites: the allocation numbered FAILING_ALLOCATION (from 1, counting
   every malloc, calloc and realloc of the process) fails as if memory had
   run out; with FAILING_ALLOCATION_SIZE instead, the first allocation of
   at least that many bytes, whatever its number. When it does, the file
   FAILING_ALLOCATION_LOG receives a line naming the functions that asked
   for it, innermost first, as far as their names can be had; a line
   "in the catalogue lookup" when it came while the command was in
   dcgettext; and a setlocale that fails afterwards adds a line with its
   errno, so that the suite can tell which outcomes the C library itself
   decided. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

static int counting;
static unsigned long allocations;
static unsigned long failing = 0;
static size_t failing_size = 0;
static int failed;
static const char *log_path;
static char *(*real_setlocale)(int, const char *);
static char *(*real_dcgettext)(const char *, const char *, int);
static int in_lookup;

static void log_line(const char *text) {
  if (!log_path)
    return;
  const int fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0)
    return;
  (void)!write(fd, text, strlen(text));
  close(fd);
}

__attribute__((constructor)) static void start_counting(void) {
  const char *n = getenv("FAILING_ALLOCATION");
  failing = n ? strtoul(n, NULL, 10) : 0;
  const char *size = getenv("FAILING_ALLOCATION_SIZE");
  failing_size = size ? strtoul(size, NULL, 10) : 0;
  log_path = getenv("FAILING_ALLOCATION_LOG");
  real_setlocale = (char *(*)(int, const char *))dlsym(RTLD_NEXT, "setlocale");
  real_dcgettext =
      (char *(*)(const char *, const char *, int))dlsym(RTLD_NEXT, "dcgettext");
  /* The first backtrace loads the unwinder, which allocates. */
  void *frames[1];
  backtrace(frames, 1);
  counting = 1;
}

/* The callers of the failing allocation, by their exported names. */
static void log_failure(void) {
  void *frames[8];
  const int n = backtrace(frames, 8);
  char line[512] = "failed:";
  for (int k = 0; k < n; ++k) {
    Dl_info info;
    const char *name =
        dladdr(frames[k], &info) && info.dli_sname ? info.dli_sname : "?";
    if (strlen(line) + strlen(name) + 3 < sizeof line) {
      strcat(line, " ");
      strcat(line, name);
    }
  }
  strcat(line, "\n");
  log_line(line);
  if (in_lookup)
    log_line("in the catalogue lookup\n");
}

static int fails_now(size_t size) {
  if (!counting)
    return 0;
  ++allocations;
  if (failing_size ? size < failing_size : allocations != failing)
    return 0;
  counting = 0;
  failed = 1;
  log_failure();
  errno = ENOMEM;
  return 1;
}

void *malloc(size_t size) {
  return fails_now(size) ? NULL : __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  /* A product that overflows is refused by the C library in any case. */
  return fails_now(count * size) ? NULL : __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  return fails_now(size) ? NULL : __libc_realloc(block, size);
}

char *dcgettext(const char *domain, const char *msgid, int category) {
  ++in_lookup;
  char *result = real_dcgettext(domain, msgid, category);
  --in_lookup;
  return result;
}

char *setlocale(int category, const char *locale) {
  char *result = real_setlocale(category, locale);
  if (!result && failed) {
    const int saved = errno;
    char line[64];
    snprintf(line, sizeof line, "setlocale: %s\n",
             saved == ENOMEM   ? "ENOMEM"
             : saved == ENOENT ? "ENOENT"
                               : "other");
    log_line(line);
    errno = saved;
  }
  return result;
}
