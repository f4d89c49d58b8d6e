// Runs a piece of test code in a forked child of the test program, for the
// code under test that writes on the standard streams, exits, or changes
// process-wide state that later cases must not see.
//
// The child starts with descriptors 1 and 2 on temporary files. What it
// wants checked beyond its output and its end goes through note(): the
// standard streams themselves are under test, and a failed expectation in
// the child would not reach the parent's test result.
#pragma once

#include "child.h"

#include <functional>
#include <string>

// In the child: one line for the parent, written at once and unbuffered,
// so that it survives _exit and abort.
void note(const std::string &text);

// Runs body in a child; when body returns, the child ends with exit(0), so
// that the handlers registered with atexit run as at any normal exit. The
// result has the child's output and notes; timed_out stays false.
ChildResult run_forked(const std::function<void()> &body);
