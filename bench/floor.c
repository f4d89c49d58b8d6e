/* What cond's start-up must do before it reads a word, and nothing else:
   point the program-name variables into entry 0 of the argument vector,
   and register a handler that closes standard output and standard error
   at exit. The gap between the empty program and this one is the price of
   those promises; the gap between this one and cond is cond's own. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>

/* As cond's handler does: what is pending, then the close, for each. */
static void close_streams(void) {
  (void)__fpending(stdout);
  fclose(stdout);
  (void)__fpending(stderr);
  fclose(stderr);
}

int main(int argc, char **argv) {
  char *slash = strrchr(argv[0], '/');
  program_invocation_name = argv[0];
  program_invocation_short_name = slash ? slash + 1 : argv[0];
  atexit(close_streams);
  return argc > 1 && argv[1][0] != '\0' ? 0 : 1;
}
