#include "diagnostics.h"

#include "locale_on_demand.h"
#include "message_lookup.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>

unsigned int error_message_count = 0;
void (*error_print_progname)(void) = nullptr;
int error_one_per_line = 0;

// The last (file, line) pair seen while error_one_per_line was set. The
// pointer is kept, not the text: callers keep their file names alive.
static const char *remembered_file_name = nullptr;
static unsigned int remembered_line = 0;

// The report path keeps its buffers in static storage, never on the
// stack: a report may come when the address space is used up, and then
// the stack cannot grow past what start-up left mapped. Unbuffered,
// standard error would have the C library format each write in a buffer
// of 8 KiB on the stack. With a buffer of its own, which every diagnostic
// flushes at its end, a line of up to its size leaves in one write; line
// buffering would hand the tail of a long text to the stream's overflow
// routine a byte at a time. The size keeps the program's data within the
// pages that it takes anyway: a page more is a mapping more at every start.
static char stderr_buffer[1024];

// Before the first write only: a stream that has been written to, or that
// has a buffer from someone else, keeps what it has.
static void buffer_stderr() {
  if (__fbufsize(stderr) == 0)
    setvbuf(stderr, stderr_buffer, _IOFBF, sizeof stderr_buffer);
}

void flush_stdout_quietly() {
  // After the exit-time check has closed standard output, descriptor 1 is
  // gone and the stream must not be touched again.
  if (fcntl(1, F_GETFL) < 0)
    return;
  fflush_unlocked(stdout);
}

void print_errno_suffix(int error_number) {
  static char buffer[1024];
  const char *text = strerror_r(error_number, buffer, sizeof buffer);
  if (!text)
    // TRANSLATORS: follows another message after a colon when the system
    // has no text for the error.
    text = message_text("oxbase", "Unknown system error");
  fprintf(stderr, ": %s", text);
}

void finish_diagnostic(int status, int error_number, const char *format,
                       va_list args) {
  vfprintf(stderr, format, args);
  ++error_message_count;
  if (error_number != 0)
    print_errno_suffix(error_number);
  putc_unlocked('\n', stderr);
  fflush_unlocked(stderr);
  if (status != 0)
    exit(status);
}

void emit_diagnostic(int status, int error_number, const char *format,
                     va_list args) {
  // A caller's format may depend on the locale, as the error text does.
  need_locale();
  buffer_stderr();
  flush_stdout_quietly();
  if (error_print_progname)
    error_print_progname();
  else
    fprintf(stderr, "%s: ", program_invocation_short_name);
  finish_diagnostic(status, error_number, format, args);
}

void error(int status, int error_number, const char *format, ...) {
  va_list args;
  va_start(args, format);
  emit_diagnostic(status, error_number, format, args);
  va_end(args);
}

void error_at_line(int status, int error_number, const char *file_name,
                   unsigned int line_number, const char *format, ...) {
  need_locale();
  if (error_one_per_line) {
    if (line_number == remembered_line &&
        (file_name == remembered_file_name ||
         (file_name && remembered_file_name &&
          strcmp(file_name, remembered_file_name) == 0)))
      return;
    remembered_file_name = file_name;
    remembered_line = line_number;
  }

  buffer_stderr();
  flush_stdout_quietly();
  if (error_print_progname)
    error_print_progname();
  else
    fprintf(stderr, "%s:", program_invocation_short_name);
  if (file_name)
    fprintf(stderr, "%s:%u: ", file_name, line_number);
  else
    fputs_unlocked(" ", stderr);

  va_list args;
  va_start(args, format);
  finish_diagnostic(status, error_number, format, args);
  va_end(args);
}
