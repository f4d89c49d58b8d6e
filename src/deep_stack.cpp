#include "deep_stack.h"

#include "cursor.h"
#include "evaluate.h"
#include "stream_check.h"

#include <pthread.h>
#include <stdint.h>

// One level is a cycle through the grammar: the expression loop, its term,
// the group, the argument-count rules and, at worst, the four- and
// three-word rules on the way back to the expression loop. Measured at
// -O0, the deepest such cycle takes about 300 bytes on a 64-bit host and
// about 200 on 32-bit ARM; optimised builds take 50 to 110. Frames hold
// mostly pointers, so the budget scales with their size. Under an address
// sanitizer frames grow to up to about 1100 bytes a level at -O0. The unit
// test deep_stack_test measures every path against this budget.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__)
#define VARDUNE_STACK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) ||  \
    __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VARDUNE_STACK_INSTRUMENTED 1
#endif
#endif

#ifdef VARDUNE_STACK_INSTRUMENTED
static const size_t stack_per_level = 256 * sizeof(void *);
#else
static const size_t stack_per_level = 128 * sizeof(void *);
#endif

// Everything above the recursion: main, the outermost rules and, at the
// deepest point, a diagnostic with its formatting and catalogue lookup
// (about 20 KiB measured).
static const size_t stack_base = 256 * 1024;

// Nesting this shallow fits any stack that a process can be started with.
static const int main_stack_levels = 256;

int count_group_openings(int first, int count) {
  int openings = 0;
  for (int k = first; k < first + count; ++k)
    openings += word_is(arg_vector[k], "(");
  return openings;
}

size_t evaluation_stack_bytes(int levels) {
  size_t bytes;
  if (__builtin_mul_overflow(static_cast<size_t>(levels), stack_per_level,
                             &bytes) ||
      __builtin_add_overflow(bytes, stack_base, &bytes))
    return SIZE_MAX;
  return bytes;
}

struct Evaluation {
  int nargs;
  int value;
};

static void *evaluate_on_thread(void *arg) {
  Evaluation *evaluation = static_cast<Evaluation *>(arg);
  evaluation->value = evaluate_by_count(evaluation->nargs);
  return nullptr;
}

int evaluate_words(int nargs) {
  const int levels = count_group_openings(arg_pos, nargs);
  if (levels <= main_stack_levels)
    return evaluate_by_count(nargs);

  // The evaluation, its diagnostics and its exits run on a thread of their
  // own; the main thread only waits for it. A stack that cannot be had is
  // memory that cannot be had.
  pthread_attr_t attributes;
  pthread_t thread;
  Evaluation evaluation = {nargs, 0};
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, evaluation_stack_bytes(levels)) !=
          0 ||
      pthread_create(&thread, &attributes, evaluate_on_thread, &evaluation) !=
          0)
    die_out_of_memory();
  pthread_join(thread, nullptr);
  return evaluation.value;
}
