// The states that no input can reach: a caller's error or an impossible
// result. Reaching one ends the process abnormally, with the platform's
// assertion message, whatever the build's flags: unlike assert, the check
// does not depend on NDEBUG, so a packager's -DNDEBUG changes nothing.
#pragma once

#define invariant(condition)                                                   \
  ((condition) ? static_cast<void>(0)                                          \
               : invariant_failed(#condition, __FILE__, __LINE__, __func__))

// A place that no value reaches, such as the end of a switch that names
// every value of its enumeration.
#define invariant_unreachable()                                                \
  invariant_failed("unreachable", __FILE__, __LINE__, __func__)

[[noreturn]] void invariant_failed(const char *condition, const char *file,
                                   unsigned int line, const char *function);
