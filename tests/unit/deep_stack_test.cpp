// The stack that the evaluator really takes per level of nesting, measured
// on the recursion paths that consume the fewest words per level, against
// the budget from which the evaluation thread's stack is sized.
//
// Each measurement runs in a forked child, on a stack of exactly the
// budget with an inaccessible page below it: a budget that does not hold
// ends the child with a fault. The high-water mark is the lowest byte of
// the stack that was ever written, found through the resident pages.

#include "cursor.h"
#include "deep_stack.h"
#include "evaluate.h"
#include "nesting_words.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The status of a path whose truth value flips with every level.
const int levels_parity_status = -1;

// The recursion paths. Each builds the words for a given number of levels.
struct Path {
  const char *name;
  std::function<Words(int)> words;
  int status;           // 0 and 1 are the truth value
  const char *err_tail; // what the diagnostic ends with, for status 2
};

const Path paths[] = {
    // Five or more words in every group: the general grammar at each level.
    {"nested groups", closed_groups, 0, ""},
    {"negated groups", negated_groups, levels_parity_status, ""},
    // The diagnostic at the deepest point.
    {"open groups", open_groups, 2, ": '(': binary operator expected\n"},
    // Groups of three words: ")" "-a" "(" goes through the three-word rule
    // into the general grammar and on into the next group.
    {"three-word groups",
     [](int levels) {
       Words w = {"("};
       append(w, {")", "-a", "("}, levels - 1);
       return w;
     },
     2, ": missing argument after '('\n"},
    // Groups of four words ("!" "x" "-a" "(") go through the four-word and
    // the three-word rule; the group after them holds ")" "-a" "(" and more.
    {"four-word groups",
     [](int levels) {
       Words w;
       append(w, {"(", "!", "x", "-a", "(", ")", "-a"}, levels / 2);
       return w;
     },
     2, ": missing argument after '-a'\n"},
    // A long word quoted at the deepest point.
    {"long word at the bottom",
     [](int levels) {
       Words w = unclosed_groups(levels);
       w.push_back(std::string(2000, '\x01'));
       return w;
     },
     2, nullptr},
};

void PrintTo(const Path &path, std::ostream *os) {
  *os << path.name;
}

} // namespace

// Measurement in the child. The region and the pipe are process-wide so
// that the exit handler, which runs on the evaluation thread when the
// evaluation ends in a diagnostic, can report too.
static char *stack_region;
static size_t stack_region_size;
static int report_fd = -1;

// Reads bytes that the live frames' red zones cover under a sanitizer.
__attribute__((no_sanitize("address"))) static size_t stack_high_water() {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = stack_region_size / page;
  std::vector<unsigned char> resident(pages);
  if (mincore(stack_region, stack_region_size, resident.data()) != 0)
    return SIZE_MAX;
  size_t k = 0;
  while (k < pages && !(resident[k] & 1))
    ++k;
  const volatile char *p = stack_region + k * page;
  const volatile char *end = stack_region + stack_region_size;
  while (p < end && *p == 0)
    ++p;
  return static_cast<size_t>(end - p);
}

static void report_high_water() {
  const size_t used = stack_high_water();
  if (write(report_fd, &used, sizeof used) != sizeof used)
    _exit(120);
}

struct ThreadWork {
  int nargs;
  int value;
};

static void *evaluate_in_measured_stack(void *arg) {
  ThreadWork *work = static_cast<ThreadWork *>(arg);
  work->value = evaluate_by_count(work->nargs);
  return nullptr;
}

namespace {

struct Measurement {
  bool exited = false;
  int status = -1;
  int signal = 0;
  size_t used = 0;
  size_t budget = 0;
  std::string err;
};

int count_openings(const Words &words) {
  int n = 0;
  for (const auto &w : words)
    n += w == "(";
  return n;
}

// What the words take of the kernel's argument space: each with its NUL
// and its pointer. The space is at most 6 MiB, whatever the stack limit.
double argument_bytes(const Words &words) {
  double bytes = 0;
  for (const auto &w : words)
    bytes += double(w.size() + 1 + sizeof(char *));
  return bytes;
}
const double largest_argument_space = 6 << 20;

#if defined(__SANITIZE_ADDRESS__)
const bool address_sanitized = true;
#elif defined(__has_feature)
const bool address_sanitized = __has_feature(address_sanitizer);
#else
const bool address_sanitized = false;
#endif

Measurement measure(const Words &words) {
  Measurement m;
  const int levels = count_openings(words);
  m.budget = evaluation_stack_bytes(levels);

  int report[2], err[2];
  if (pipe(report) != 0 || pipe(err) != 0)
    abort();
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    close(err[0]);
    dup2(err[1], 2);
    report_fd = report[1];

    std::vector<char *> argv = {const_cast<char *>("deep")};
    for (const auto &w : words)
      argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    arg_vector = argv.data();
    arg_count = static_cast<int>(argv.size()) - 1;
    arg_pos = 1;
    if (count_group_openings(1, arg_count - 1) != levels)
      _exit(121);

    // The budget exactly, above one page that faults when touched.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    stack_region_size = (m.budget + page - 1) / page * page;
    char *mapping = static_cast<char *>(
        mmap(nullptr, stack_region_size + page, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (mapping == MAP_FAILED || mprotect(mapping, page, PROT_NONE) != 0)
      _exit(122);
    stack_region = mapping + page;

    atexit(report_high_water);
    pthread_attr_t attributes;
    pthread_t thread;
    ThreadWork work = {arg_count - 1, -1};
    if (pthread_attr_init(&attributes) != 0 ||
        pthread_attr_setstack(&attributes, stack_region, stack_region_size) !=
            0 ||
        pthread_create(&thread, &attributes, evaluate_in_measured_stack,
                       &work) != 0)
      _exit(123);
    pthread_join(thread, nullptr);
    if (arg_pos != arg_count)
      _exit(124);
    report_high_water();
    _exit(work.value ? 0 : 1);
  }
  close(report[1]);
  close(err[1]);
  char chunk[4096];
  for (ssize_t n; (n = read(err[0], chunk, sizeof chunk)) > 0;)
    m.err.append(chunk, static_cast<size_t>(n));
  if (read(report[0], &m.used, sizeof m.used) != sizeof m.used)
    m.used = SIZE_MAX;
  close(report[0]);
  close(err[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  m.exited = WIFEXITED(wait_status);
  m.status = m.exited ? WEXITSTATUS(wait_status) : -1;
  m.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  return m;
}

} // namespace

class EvaluationStack : public ::testing::TestWithParam<Path> {};

TEST_P(EvaluationStack, BudgetHoldsWithRoomToSpare) {
  const Path &path = GetParam();
  const int shallow = 2000, deep = 20000;
  Measurement m[2];
  int levels[2];
  double space[2];
  for (int k = 0; k < 2; ++k) {
    const Words words = path.words(k == 0 ? shallow : deep);
    levels[k] = count_openings(words);
    space[k] = argument_bytes(words);
    m[k] = measure(words);
    ASSERT_TRUE(m[k].exited) << "signal " << m[k].signal << " at " << levels[k]
                             << " levels: the stack overflowed";
    const int status = path.status == levels_parity_status
                           ? (levels[k] % 2 == 0 ? 0 : 1)
                           : path.status;
    EXPECT_EQ(m[k].status, status) << m[k].err;
    if (status != 2) {
      EXPECT_EQ(m[k].err, "");
    } else {
      EXPECT_EQ(std::count(m[k].err.begin(), m[k].err.end(), '\n'), 1)
          << m[k].err;
      if (path.err_tail) {
        const std::string tail = path.err_tail;
        EXPECT_TRUE(m[k].err.size() >= tail.size() &&
                    m[k].err.compare(m[k].err.size() - tail.size(), tail.size(),
                                     tail) == 0)
            << m[k].err;
      }
    }
    ASSERT_NE(m[k].used, SIZE_MAX) << "no measurement";
    EXPECT_LE(m[k].used, m[k].budget);
  }

  // What one more level costs, against what the budget grants it: the
  // grant must leave half as much again to spare, so that a compiler that
  // lays out frames a little differently still fits.
  const double per_level =
      double(m[1].used - m[0].used) / double(levels[1] - levels[0]);
  const double granted =
      double(m[1].budget - m[0].budget) / double(levels[1] - levels[0]);
  const double base = double(m[0].used) - per_level * levels[0];
  RecordProperty("bytes_per_level", std::to_string(per_level));
  RecordProperty("base_bytes", std::to_string(base));
  printf("%s: %.0f bytes a level (budget %.0f), %.0f bytes besides\n",
         path.name, per_level, granted, base);
  EXPECT_LE(per_level * 1.5, granted);
  EXPECT_LE(base * 2, double(evaluation_stack_bytes(0)));

  // Before a function that does not return, AddressSanitizer cleans up the
  // stack in use, unless that is more than 64 MiB: then it warns on
  // standard error instead, which would add lines to a diagnostic. The
  // deepest nesting the largest command line allows must stay below that.
  const double space_per_level =
      (space[1] - space[0]) / double(levels[1] - levels[0]);
  const double deepest = largest_argument_space / space_per_level;
  const double deepest_stack = base + per_level * deepest;
  printf("%s: at most %.0f levels, %.1f MiB of stack\n", path.name, deepest,
         deepest_stack / (1 << 20));
  if (address_sanitized) {
    EXPECT_LT(deepest_stack, double(64 << 20));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, EvaluationStack, ::testing::ValuesIn(paths),
                         [](const ::testing::TestParamInfo<Path> &info) {
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c)
                             name += isalnum(static_cast<unsigned char>(*c))
                                         ? *c
                                         : '_';
                           return name;
                         });
