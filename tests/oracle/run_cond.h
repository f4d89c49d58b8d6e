// cond's own main, renamed cond_main, run in this process through the
// fuzzing harnesses' exit hook: as fast as a call, from its locale set-up
// to its exit-time checks. Each run starts in the "C" locale under the
// name "cond", as a new process does; what it grew stays grown for the
// next run (the stack of open groups, the quote slots and their buffers,
// the C library's bound domains and loaded catalogues), which changes no
// status and no byte of output, only whether a run allocates. What a run
// does when an allocation fails, the suites that start cond as a process
// of its own check (tests/cli/nesting_memory_test.cpp and
// allocation_failures_test.cpp).
#pragma once

#include "exit_hook.h"

#include <string>
#include <vector>

// cond with these expression words, entry 0 "cond", the locale taken from
// the environment as a new process takes it. Not reentrant.
RunResult run_cond(const std::vector<std::string> &words);
