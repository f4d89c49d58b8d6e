#include "exit_hook.h"

#include <pthread.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

extern "C" {
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __real__exit(int status);
int __real_atexit(void (*handler)());
int __real_fclose(FILE *stream);
int __real_pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                          void *(*start)(void *), void *arg);
int __real_pthread_join(pthread_t thread, void **result);
}

namespace {

bool in_run = false;
// Where exit() lands on the current thread while a run is on.
thread_local jmp_buf *landing = nullptr;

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

struct Start {
  void *(*start)(void *);
  void *arg;
};

// A thread of the run ends where exit() is called on it; the thread that
// waits for it then ends the run in turn.
void *thread_of_run(void *arg) {
  const Start start = *static_cast<Start *>(arg);
  delete static_cast<Start *>(arg);
  jmp_buf here;
  landing = &here;
  if (setjmp(here) == 0)
    start.start(start.arg);
  return nullptr;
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

int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                          void *(*start)(void *), void *arg) {
  if (!in_run)
    return __real_pthread_create(thread, attributes, start, arg);
  Start *s = new Start{start, arg};
  const int r = __real_pthread_create(thread, attributes, thread_of_run, s);
  if (r != 0)
    delete s;
  return r;
}

int __wrap_pthread_join(pthread_t thread, void **result) {
  const int r = __real_pthread_join(thread, result);
  if (in_run && ended)
    longjmp(*landing, 1);
  return r;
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
  int status;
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
