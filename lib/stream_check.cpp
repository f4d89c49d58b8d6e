#include "stream_check.h"

#include "diagnostics.h"
#include "message_lookup.h"

#include <errno.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <unistd.h>

int failure_exit_code = 1;

int close_stream_checked(FILE *stream) {
  const bool some_pending = __fpending(stream) != 0;
  const bool had_error = ferror_unlocked(stream) != 0;
  const bool closed = fclose(stream) == 0;

  if (had_error) {
    // An earlier failed write: its errno is long gone, so name no cause
    // rather than a wrong one.
    if (closed)
      errno = 0;
    return -1;
  }
  if (closed)
    return 0;
  if (some_pending)
    return -1;
  // Nothing was waiting and there was no descriptor: a stream closed from
  // the start that received nothing has lost nothing.
  if (errno == EBADF)
    return 0;
  return -1;
}

void close_std_streams() {
  if (close_stream_checked(stdout) != 0) {
    const int cause = errno;
    // TRANSLATORS: standard output could not be written at exit; a colon
    // and the system's text for the cause may follow.
    const char *text = message_text("oxbase", "write error");
    error(0, cause, "%s", text);
    _exit(failure_exit_code);
  }
  if (close_stream_checked(stderr) != 0)
    _exit(failure_exit_code);
}

void die_out_of_memory() {
  const int status = failure_exit_code;
  // TRANSLATORS: a complete message: the program ran out of memory.
  error(status, 0, "%s", message_text("oxbase", "memory exhausted"));
  abort();
}
