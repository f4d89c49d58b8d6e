// Expressions as long as the kernel lets a command line be, nested as
// deeply as those words allow: evaluated exactly by the grammar, with its
// status and its message, at the default stack limit and at raised ones
// (the argument space is a quarter of the stack limit, up to a fixed cap).

#include "child_setup.h"
#include "cond_rows.h"
#include "nesting_words.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Shape {
  const char *name;
  std::function<Words(int)> words; // the words for a size k
  // Status and diagnostic (a format, "" for none, "%s" quoted words).
  std::function<int(int)> status;
  const char *format;
  Words quoted_words;
};

int error(int) {
  return 2;
}
int parity(int k) {
  return k % 2;
}

const Shape shapes[] = {
    {"open_groups", open_groups, error, "%s: binary operator expected", {"("}},
    {"closed_groups", closed_groups, [](int) { return 0; }, "", {}},
    {"negated_groups", negated_groups, parity, "", {}},
    // The "!" prefix is read in a loop; only its parity counts.
    {"negations",
     [](int k) {
       Words w(k, "!");
       w.push_back("x");
       return w;
     },
     parity,
     "",
     {}},
    {"group_ends_early",
     [](int k) {
       Words w = unclosed_groups(k);
       w.push_back("y");
       return w;
     },
     error,
     "%s expected, found %s",
     {")", "y"}},
    {"group_never_closed", unclosed_groups, error, "%s expected", {")"}},
};

// The stack limits to start the command with: the usual default, and one
// that gives the largest argument space the kernel grants.
struct StackLimit {
  const char *name;
  rlim_t bytes;
};

const StackLimit default_limit = {"default_8MiB", rlim_t{8} << 20};
const StackLimit raised_limit = {"raised_64MiB", rlim_t{64} << 20};
// No limit at all also changes how the kernel lays out the address space
// (the legacy layout, with mappings below the stack).
const StackLimit no_limit = {"unlimited", RLIM_INFINITY};

struct Case {
  Shape shape;
  StackLimit limit;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const auto &shape : shapes) {
    all.push_back({shape, default_limit});
    all.push_back({shape, raised_limit});
  }
  all.push_back({shapes[0], no_limit});
  all.push_back({shapes[1], no_limit});
  return all;
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.shape.name << " " << c.limit.name;
}

ChildSpec spec_with_limit(const Words &words, rlim_t stack) {
  ChildSpec spec = cond_in_locale(words, "C");
  set_limits(spec, {stack});
  return spec;
}

// Whether the kernel takes words as a command line under the limit. Only
// the sizes matter, so the command gets words of the same lengths that it
// rejects at once; a refused execution ends the child with 127.
bool kernel_accepts(const Words &words, rlim_t stack) {
  Words cheap;
  cheap.reserve(words.size());
  for (const auto &w : words)
    cheap.push_back(std::string(w.size(), 'x'));
  const ChildResult r = run_child(spec_with_limit(cheap, stack));
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_NE(r.status, setup_failed_status)
      << "the stack limit could not be set";
  return !(r.exited && r.status == 127);
}

// The argument space the kernel grants under a stack limit.
size_t argument_space(rlim_t stack) {
  const size_t cap = size_t{6} << 20, floor = size_t{128} << 10;
  const size_t quarter = stack == RLIM_INFINITY ? cap : stack / 4;
  return std::max(floor, std::min(cap, quarter));
}

// What a command line takes of that space: each string with its NUL and
// its pointer, and the file name of the program once more, without one.
// The pointers are the kernel's: 64-bit also when the suite runs under an
// emulator (a wrong guess costs only a few more probes).
const size_t kernel_pointer = 8;
size_t space_taken(const ChildSpec &spec) {
  const std::string argv0 = spec.argv0.empty() ? spec.program : spec.argv0;
  std::vector<std::string> argv = spec.launcher;
  if (!spec.launcher.empty() && !spec.launcher_argv0.empty()) {
    argv.push_back(spec.launcher_argv0);
    argv.push_back(argv0);
  }
  argv.push_back(spec.launcher.empty() ? argv0 : spec.program);
  argv.insert(argv.end(), spec.args.begin(), spec.args.end());
  const std::string &file =
      spec.launcher.empty() ? spec.program : spec.launcher[0];
  size_t bytes = file.size() + 1;
  for (const auto &w : argv)
    bytes += w.size() + 1 + kernel_pointer;
  for (const auto &[name, value] : spec.environment)
    bytes += name.size() + 1 + value.size() + 1 + kernel_pointer;
  return bytes;
}

// The largest k whose words the kernel accepts. The space that the words
// take grows linearly with k, which gives a first answer; probes confirm
// it, or move from it in steps that double until the answer is bracketed.
int largest_accepted(const Shape &shape, rlim_t stack) {
  auto taken = [&](int k) {
    return double(space_taken(spec_with_limit(shape.words(k), stack)));
  };
  const int sample = 1000;
  const double per_k = (taken(2 * sample) - taken(sample)) / sample;
  const double fixed = taken(sample) - per_k * sample;
  const int guess =
      static_cast<int>((double(argument_space(stack)) - fixed) / per_k);
  auto accepts = [&](int k) { return kernel_accepts(shape.words(k), stack); };

  int good, bad;
  if (accepts(guess)) {
    good = guess;
    int step = 1;
    while (accepts(good + step)) {
      good += step;
      step *= 2;
    }
    bad = good + step;
  } else {
    bad = guess;
    int step = 1;
    while (!accepts(std::max(bad - step, 1))) {
      if (bad - step < 1)
        return 0; // not even one
      bad -= step;
      step *= 2;
    }
    good = std::max(bad - step, 1);
  }
  while (bad - good > 1) {
    const int middle = good + (bad - good) / 2;
    (accepts(middle) ? good : bad) = middle;
  }
  return good;
}

} // namespace

class DeepNesting : public ::testing::TestWithParam<Case> {};

TEST_P(DeepNesting, LargestCommandLine) {
  const Shape &shape = GetParam().shape;
  const StackLimit &limit = GetParam().limit;
  struct rlimit own;
  getrlimit(RLIMIT_STACK, &own);
  if (own.rlim_max != RLIM_INFINITY &&
      (limit.bytes == RLIM_INFINITY || own.rlim_max < limit.bytes))
    GTEST_SKIP() << "the hard stack limit is below " << limit.name;
  const ChildResult set = run_child(spec_with_limit({"x"}, limit.bytes));
  if (set.exited && set.status == setup_failed_status)
    GTEST_SKIP() << "the stack limit does not reach the command";

  const int k = largest_accepted(shape, limit.bytes);
  const Words words = shape.words(k);
  // A search that stopped far short of the kernel's limit would prove
  // nothing: every word here takes at most 16 bytes of the space.
  ASSERT_GT(words.size(), argument_space(limit.bytes) / 16);

  const ChildSpec spec = spec_with_limit(words, limit.bytes);
  SCOPED_TRACE(std::to_string(words.size()) + " words");
  const std::string err =
      *shape.format
          ? default_prefix(spec) + ": " +
                fill_message(shape.format, shape.quoted_words, "C") + "\n"
          : "";
  expect_outcome(run_child(spec), shape.status(k), err);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepNesting, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.shape.name) + "_" +
                                  info.param.limit.name;
                         });
