/*
 * Orders two file times so that seconds outweigh nanoseconds: 2 - 1 is still positive.
 */
#include "timestamps.h"

static int sign_of_order(long long a, long long b) {
  return (a > b) - (a < b);
}

int compare_timestamps(struct timespec a, struct timespec b) {
  return 2 * sign_of_order(a.tv_sec, b.tv_sec) +
         sign_of_order(a.tv_nsec, b.tv_nsec);
}
