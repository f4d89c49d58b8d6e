// The unary operators: file type, permissions, ownership, size, times,
// terminals and string emptiness.
#pragma once

#include <time.h>

// The operator at arg_pos and its operand; consumes both words.
int evaluate_unary();

// -3 to 3: twice the sign of the seconds' order plus the sign of the
// nanoseconds' order. Compares, never subtracts, so it cannot overflow.
int compare_timestamps(struct timespec a, struct timespec b);
