// The memory that nested groups take follows the depth that they reach.
// Groups side by side take no more than plain words; a main stack as small
// as a process can start with holds what fits on it, and deeper levels go
// on elsewhere; where no more stack can be had, the command says "memory
// exhausted" and never crashes.

#include "child_setup.h"
#include "cond_rows.h"
#include "nesting_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The limits that a row runs under; 0 and false leave them as they are.
struct Limits {
  rlim_t stack = 0;
  rlim_t address_space = 0;
  // As the unprivileged user, who may start no process or thread.
  bool no_threads = false;
};

const rlim_t KiB = 1024, MiB = 1024 * KiB;

struct NestingRow {
  const char *name;
  Words words;
  Limits limits;
  int status;
  const char *format; // "" for no diagnostic; "%s" stands for a quoted word
  Words quoted_words;
};

void PrintTo(const NestingRow &row, std::ostream *os) {
  *os << row.name;
}

Words side_by_side(int groups) {
  Words words;
  append(words, {"(", "x", ")", "-a"}, groups);
  words.push_back("x");
  return words;
}

// Groups around a term that fails on its integer, closed or not: the
// failure comes before any ")" is looked for.
const Words bad_integer = {"1", "-eq", "x", "-a", "c"};
Words failing_groups(int levels, bool closed) {
  Words words = open_groups(levels);
  append(words, bad_integer);
  if (closed)
    append(words, {")"}, levels);
  return words;
}

// Closed groups around a false conjunction.
Words false_groups(int levels) {
  Words words = open_groups(levels);
  append(words, {"x", "-a", "", "-a", "x"});
  append(words, {")"}, levels);
  return words;
}

// The word counts keep each command line within the argument space that
// its stack limit grants (a quarter of the limit, but at least 128 KiB).
const NestingRow rows[] = {
    // Nesting one level deep, however many groups: as much address space as
    // the same words without parentheses need.
    {"side_by_side_in_32MiB_of_address_space",
     side_by_side(40000),
     {8 * MiB, 32 * MiB, false},
     0,
     "",
     {}},
    {"256_levels_on_a_32KiB_stack",
     failing_groups(256, true),
     {32 * KiB, 0, false},
     2,
     "invalid integer %s",
     {"x"}},
    {"1000_levels_on_a_32KiB_stack",
     failing_groups(1000, false),
     {32 * KiB, 0, false},
     2,
     "invalid integer %s",
     {"x"}},
    // Far more than the main stack holds, there and back: the value of the
    // innermost group reaches the outermost.
    {"5000_true_levels_on_a_256KiB_stack",
     closed_groups(5000),
     {256 * KiB, 0, false},
     0,
     "",
     {}},
    {"5000_false_levels_on_a_256KiB_stack",
     false_groups(5000),
     {256 * KiB, 0, false},
     1,
     "",
     {}},
    // Under an address-space limit the main stack may not be able to grow;
    // nesting deeper than the limit allows is reported, never a fault.
    {"100000_levels_in_8MiB_of_address_space",
     closed_groups(100000),
     {8 * MiB, 8 * MiB, false},
     2,
     "memory exhausted",
     {}},
    {"20000_levels_in_32MiB_of_address_space",
     closed_groups(20000),
     {8 * MiB, 32 * MiB, false},
     0,
     "",
     {}},
    {"300_levels_without_threads",
     closed_groups(300),
     {8 * MiB, 0, true},
     0,
     "",
     {}},
    {"10000_levels_without_threads_on_a_256KiB_stack",
     failing_groups(10000, false),
     {256 * KiB, 0, true},
     2,
     "memory exhausted",
     {}},
};

ChildSpec limited(const Words &words, const Limits &limits) {
  ChildSpec spec = cond_in_locale(words, "C");
  spec.before_exec = [limits] {
    if (limits.stack != 0)
      limit_stack(limits.stack);
    if (limits.address_space != 0)
      limit_address_space(limits.address_space);
    if (limits.no_threads)
      become_nobody_without_threads();
  };
  // The sanitizer's leak check at exit runs on a thread of its own.
  if (limits.no_threads && sanitized(spec.program))
    spec.environment["ASAN_OPTIONS"] = "detect_leaks=0";
  return spec;
}

// Why the limits cannot be had here, or "".
std::string limits_unavailable(const Limits &limits) {
  const ChildSpec probe = limited({"x"}, limits);
  if (limits.address_space != 0 && !probe.launcher.empty())
    return "an emulator reserves the guest's address space itself";
  if (limits.address_space != 0 && sanitized(probe.program))
    return "a sanitized program cannot start under an address-space limit";
  if (limits.no_threads && !probe.launcher.empty())
    return "an emulator runs threads of its own";
  if (limits.no_threads && !who_unavailable(AS_NOBODY).empty())
    return who_unavailable(AS_NOBODY);
  const ChildResult r = run_child(probe);
  if (r.exited && r.status == setup_failed_status)
    return "the limits do not reach the command";
  return "";
}

} // namespace

class NestingMemory : public ::testing::TestWithParam<NestingRow> {};

TEST_P(NestingMemory, Outcome) {
  const NestingRow &row = GetParam();
  const std::string reason = limits_unavailable(row.limits);
  if (!reason.empty())
    GTEST_SKIP() << reason;
  const ChildSpec spec = limited(row.words, row.limits);
  const std::string err =
      *row.format ? default_prefix(spec) + ": " +
                        fill_message(row.format, row.quoted_words, "C") + "\n"
                  : "";
  expect_outcome(run_child(spec), row.status, err);
}

INSTANTIATE_TEST_SUITE_P(Limits, NestingMemory, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<NestingRow> &info) {
                           return std::string(info.param.name);
                         });
