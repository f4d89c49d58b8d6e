// Runs code of the command in the fuzzing process itself and survives its
// ways of ending the process. Linked with --wrap for exit, _exit, atexit
// and fclose, so that it exists only in the harnesses: exit() and _exit()
// during a run jump back here, and the exit-time handlers that the code
// registers run at the end of the run as they would at a real exit.
// Standard output and standard error are memory streams during a run.
#pragma once

#include <functional>
#include <string>

struct RunResult {
  int status = -1; // as the process would have ended
  std::string out, err;
};

// body returns what main would return. Not reentrant.
RunResult run_as_process(const std::function<int()> &body);
