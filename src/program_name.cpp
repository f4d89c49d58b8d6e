/*
 * Stores pointers into argv0 rather than a copy, so that string must last as long as diagnostics
 * are printed.
 */
#include "program_name.h"

#include <errno.h>
#include <string.h>

void record_program_name(char *argv0) {
  char *slash = strrchr(argv0, '/');
  if (!slash) {
    program_invocation_name = program_invocation_short_name = argv0;
    return;
  }
  char *base = slash + 1;
  // The length test keeps base - 7 inside argv0; "/b/.libs/lt-cond" gives "cond" for both names.
  if (base - argv0 >= 7 && strncmp(base - 7, "/.libs/", 7) == 0) {
    if (strncmp(base, "lt-", 3) == 0)
      base += 3;
    program_invocation_name = program_invocation_short_name = base;
    return;
  }
  program_invocation_name = argv0;
  program_invocation_short_name = base;
}
