#include "exit_hook.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

extern "C" {
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __real__exit(int status);
int __real_atexit(void (*handler)());
int __real_fclose(FILE *stream);
}

namespace {

bool in_run = false;
// Where exit() lands while a run is on.
jmp_buf *landing = nullptr;

// How the run ended, when it ended through exit() or _exit().
bool ended = false;
bool ended_at_once = false; // through _exit(): no exit-time handlers
int end_status = 0;

std::vector<void (*)()> handlers; // registered during runs, newest last
FILE *run_out = nullptr, *run_err = nullptr;
bool out_closed = false, err_closed = false;

[[noreturn]] void end_run(int status, bool at_once) {
  ended = true;
  ended_at_once = ended_at_once || at_once;
  end_status = status;
  longjmp(*landing, 1);
}

} // namespace

extern "C" {

void __wrap_exit(int status) {
  if (!in_run)
    __real_exit(status);
  end_run(status, false);
}

void __wrap__exit(int status) {
  if (!in_run)
    __real__exit(status);
  end_run(status, true);
}

int __wrap_atexit(void (*handler)()) {
  if (!in_run)
    return __real_atexit(handler);
  handlers.push_back(handler);
  return 0;
}

int __wrap_fclose(FILE *stream) {
  if (in_run && stream == run_out)
    out_closed = true;
  if (in_run && stream == run_err)
    err_closed = true;
  return __real_fclose(stream);
}

} // extern "C"

RunResult run_as_process(const std::function<int()> &body) {
  char *out_text = nullptr, *err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  FILE *saved_out = stdout, *saved_err = stderr;
  run_out = stdout = open_memstream(&out_text, &out_size);
  run_err = stderr = open_memstream(&err_text, &err_size);
  if (!run_out || !run_err)
    abort();
  out_closed = err_closed = false;
  ended = ended_at_once = false;
  handlers.clear();
  in_run = true;

  jmp_buf main_landing;
  landing = &main_landing;
  // Assigned between a setjmp and the longjmp back to it.
  volatile int status;
  if (setjmp(main_landing) == 0)
    status = body();
  else
    status = end_status;

  // The exit-time handlers, newest first, as exit() runs them; one of them
  // may end the process at once.
  if (!ended_at_once) {
    ended = false;
    while (!handlers.empty()) {
      void (*handler)() = handlers.back();
      handlers.pop_back();
      if (setjmp(main_landing) == 0) {
        handler();
      } else {
        status = end_status;
        if (ended_at_once)
          break;
      }
    }
  }
  in_run = false;
  landing = nullptr;

  if (!out_closed)
    __real_fclose(run_out);
  if (!err_closed)
    __real_fclose(run_err);
  stdout = saved_out;
  stderr = saved_err;
  RunResult result;
  result.status = status;
  result.out.assign(out_text, out_size);
  result.err.assign(err_text, err_size);
  free(out_text);
  free(err_text);
  return result;
}
