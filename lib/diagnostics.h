// One-line diagnostics on standard error, and the exported error() family.
#pragma once

// error, error_at_line and their three variables, with the C library's
// signatures. They are declared here, not taken from <error.h>: where the
// C library's header renames the functions for the target's long double
// (the IEEE 128-bit one of POWER), the definitions would leave under
// those names, and the names the program exports must be these on every
// target. The labels hold them whatever a header declares.
#include <stdarg.h>

extern "C" {
extern unsigned int error_message_count __asm__("error_message_count");
extern void (*error_print_progname)(void) __asm__("error_print_progname");
extern int error_one_per_line __asm__("error_one_per_line");

[[gnu::format(printf, 3, 4)]] void
error(int status, int error_number, const char *format, ...) __asm__("error");
[[gnu::format(printf, 5, 6)]] void error_at_line(int status, int error_number,
                                                 const char *file_name,
                                                 unsigned int line_number,
                                                 const char *format,
                                                 ...) __asm__("error_at_line");
}

// The common path of error() and of the evaluator's syntax errors: prefix,
// message, optional error text, newline; exits when status is not 0.
void emit_diagnostic(int status, int error_number, const char *format,
                     va_list args);

// Everything after the prefix: message, count, error text, newline, flush,
// and the exit for a non-zero status.
void finish_diagnostic(int status, int error_number, const char *format,
                       va_list args);

// Writes ": " and the platform's text for error_number.
void print_errno_suffix(int error_number);

// Flushes standard output, unless descriptor 1 is not open.
void flush_stdout_quietly();
