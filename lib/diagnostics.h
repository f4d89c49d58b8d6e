// One-line diagnostics on standard error, and the exported error() family.
#pragma once

// error, error_at_line and their three variables, declared exactly as the
// platform declares them. Note for callers: with optimisation the platform
// header lets the compiler assume that a call with a constant non-zero
// status never returns, yet error_at_line does return when it suppresses a
// repeated line; pass such a status through a variable.
#include <error.h>
#include <stdarg.h>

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
