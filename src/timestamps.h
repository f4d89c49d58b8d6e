// The order of two file times, which "-N" (unary.cpp) and "-nt" and "-ot"
// (binary.cpp) both ask for.
#pragma once

#include <time.h>

// -3 to 3: twice the sign of the seconds' order plus the sign of the
// nanoseconds' order. Compares, never subtracts, so it cannot overflow.
int compare_timestamps(struct timespec a, struct timespec b);
