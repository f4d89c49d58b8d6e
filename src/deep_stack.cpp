#include "evaluate.h"
#include "stream_check.h"

#include <pthread.h>
#include <stddef.h>

// Each level of nesting costs the grammar a few stack frames and consumes
// at least one word, so the stack needed is bounded by the word count. The
// budget per word is generous; sanitizers make frames much larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
static const size_t stack_per_word = 4096;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
static const size_t stack_per_word = 4096;
#else
static const size_t stack_per_word = 512;
#endif
#else
static const size_t stack_per_word = 512;
#endif

// Room for everything else: a diagnostic's formatting and catalogue lookup.
static const size_t stack_base = 256 * 1024;

// Expressions this short fit any stack a process can be started with.
static const int main_stack_words = 256;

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
  if (nargs <= main_stack_words)
    return evaluate_by_count(nargs);

  // The evaluation, its diagnostics and its exits run on a thread of their
  // own whose stack is sized from the word count.
  size_t bytes;
  if (__builtin_mul_overflow(static_cast<size_t>(nargs), stack_per_word,
                             &bytes) ||
      __builtin_add_overflow(bytes, stack_base, &bytes))
    die_out_of_memory();
  pthread_attr_t attributes;
  pthread_t thread;
  Evaluation evaluation = {nargs, 0};
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, bytes) != 0 ||
      pthread_create(&thread, &attributes, evaluate_on_thread, &evaluation) != 0)
    die_out_of_memory();
  pthread_join(thread, nullptr);
  return evaluation.value;
}
