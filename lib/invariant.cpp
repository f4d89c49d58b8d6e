#include "invariant.h"

// The platform's assertion handler, declared here whatever the flags.
#undef NDEBUG
#include <assert.h>

void invariant_failed(const char *condition, const char *file,
                      unsigned int line, const char *function) {
  __assert_fail(condition, file, line, function);
}
