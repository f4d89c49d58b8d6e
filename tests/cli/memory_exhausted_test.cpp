// Memory running out for real: the command runs with its address space
// limited so that a long word still fits on its command line but its
// quoted form for a diagnostic no longer fits in memory. The command says
// "memory exhausted" and ends with status 2; it does not crash.

#include "child_setup.h"
#include "cond_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The longest word the kernel takes (128 KiB with its NUL), of a byte
// whose quoted form is four bytes: half a megabyte to allocate.
const std::string long_word(128 * 1024 - 1, '\x01');

ChildSpec limited(const std::vector<std::string> &words, rlim_t bytes) {
  ChildSpec spec = cond_in_locale(words, "C");
  set_limits(spec, {0, bytes});
  return spec;
}

} // namespace

TEST(MemoryExhausted, QuotingALongWordUnderAnAddressSpaceLimit) {
  const ChildSpec probe = cond_spec({});
  if (!probe.launcher.empty())
    GTEST_SKIP() << "an emulator reserves the guest's address space itself";
  if (sanitized(probe.program))
    GTEST_SKIP() << "a sanitized program cannot start under such a limit";

  // The smallest limit under which the command runs with the long word on
  // its command line without quoting it ("-n" only looks at it).
  auto runs = [](rlim_t bytes) {
    const ChildResult r = run_child(limited({"-n", long_word}, bytes));
    return r.exited && r.status == 0;
  };
  rlim_t low = 1 << 20, high = rlim_t{256} << 20;
  ASSERT_FALSE(runs(low));
  ASSERT_TRUE(runs(high));
  while (high - low > 16 * 1024) {
    const rlim_t middle = low + (high - low) / 2;
    (runs(middle) ? high : low) = middle;
  }

  // A quarter of a megabyte more: not enough for the quoted word.
  const ChildSpec short_of_memory =
      limited({"x", long_word}, high + 256 * 1024);
  expect_outcome(run_child(short_of_memory), 2,
                 default_prefix(short_of_memory) + ": memory exhausted\n");

  // With room for it, the same words give the ordinary diagnostic; so the
  // limit, and nothing else, made the difference.
  const ChildResult r = run_child(limited({"x", long_word}, high + (8 << 20)));
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(default_prefix(short_of_memory) +
                            ": missing argument after '\\001\\001",
                        0),
            0u);
  EXPECT_EQ(r.err.size(), default_prefix(short_of_memory).size() +
                              strlen(": missing argument after ''\n") +
                              4 * long_word.size());
}
