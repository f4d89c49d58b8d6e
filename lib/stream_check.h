// The exit-time check of the standard streams, and the out-of-memory exit.
#pragma once

#include <stdio.h>

// The status of the exits below; 1 until main raises it to 2.
extern int failure_exit_code;

// Closes stream in every case. 0 when nothing was lost; -1 otherwise, with
// errno telling the cause, or 0 when none was recorded.
int close_stream_checked(FILE *stream);

// Registered with atexit: closes standard output, then standard error, and
// turns any lost output into failure_exit_code.
void close_std_streams();

// "memory exhausted" and exit with failure_exit_code.
[[noreturn]] void die_out_of_memory();
