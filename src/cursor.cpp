#include "cursor.h"

#include "diagnostics.h"
#include "messages.h"
#include "quote_slots.h"

#include <stdarg.h>
#include <stdlib.h>

char **arg_vector = nullptr;
int arg_count = 0;
int arg_pos = 1;

void advance_cursor() {
  ++arg_pos;
}

void advance_cursor_by(int n) {
  arg_pos += n;
}

void advance_cursor_checked() {
  ++arg_pos;
  // With arg_count 3, a step from 1 leaves word 2 to read; a step from 2 fails.
  if (arg_pos >= arg_count)
    fail_missing_argument();
}

void require_word() {
  if (arg_pos >= arg_count)
    fail_missing_argument();
}

void syntax_fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  emit_diagnostic(0, 0, format, args);
  va_end(args);
  exit(2);
}

// Counts back from arg_count because arg_pos may already stand on the closing null pointer.
void fail_missing_argument() {
  // TRANSLATORS: %s is the last word of the command line, in quotation
  // marks. Keep the %s as it is; %1$s is not accepted.
  syntax_fail(_("missing argument after %s"),
              quote_operand(arg_vector[arg_count - 1]));
}
