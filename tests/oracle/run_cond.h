// cond's own main, renamed cond_main, run in this process through the
// fuzzing harnesses' exit hook: as fast as a call, and as the command runs
// in a process of its own, from its locale set-up to its exit-time checks.
#pragma once

#include "exit_hook.h"

#include <string>
#include <vector>

// cond with these expression words, entry 0 "cond", the locale taken from
// the environment as a new process takes it. Not reentrant.
RunResult run_cond(const std::vector<std::string> &words);
