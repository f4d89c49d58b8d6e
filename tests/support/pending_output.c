/* Linked into a test build of cond: one byte waits in standard output's
   buffer from before main, as if the program had written it, so that
   standard output on a full device loses it at exit. */
#include <stdio.h>

__attribute__((constructor)) static void leave_output_pending(void) {
  putchar('x');
}
