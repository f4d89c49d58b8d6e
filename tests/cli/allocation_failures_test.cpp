// Memory that runs out at any one allocation: the command is run once for
// every allocation that it makes, with just that one failing (the
// allocator of tests/support/failing_allocation.c, preloaded). Each run
// must end as a run with enough memory does, or say "memory exhausted"
// with status 2, or leave a message untranslated where the C library
// gives up on a catalogue by itself; it never gives another answer and
// never crashes.

#include "child_setup.h"
#include "cond_rows.h"
#include "nesting_words.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

const std::string de_memory_exhausted = "Speicher erschöpft";

struct SweepRow {
  const char *name;
  const char *locale;
  Words words;
  // What standard error may hold instead of the full answer, besides
  // "memory exhausted": the same diagnostic with its message or a
  // quotation mark untranslated.
  std::set<std::string> also;
};

void PrintTo(const SweepRow &row, std::ostream *os) {
  *os << row.name;
}

// Every mix of the German and the English message, and of the catalogue's
// and the locale's own quotation marks, around word.
std::set<std::string> untranslated(const std::string &de_format,
                                   const std::string &en_format,
                                   const std::string &word) {
  std::set<std::string> lines;
  for (const std::string &format : {de_format, en_format})
    for (const char *open : {"\u201e", "\u2018"})
      for (const char *close : {"\u201c", "\u2019"}) {
        const size_t at = format.find("%s");
        lines.insert("cond: " + format.substr(0, at) + open + word + close +
                     format.substr(at + 2) + "\n");
      }
  return lines;
}

Words collating_in_groups(int levels) {
  Words words = open_groups(levels);
  append(words, {"x", "-a", "a", "<", "B", "-a", "x"});
  append(words, {")"}, levels);
  return words;
}

// German collation puts "a" before "B"; the "C" locale after it.
const SweepRow rows[] = {
    {"diagnostic_in_German",
     "de_DE.UTF-8",
     {"1", "-lt", "y"},
     untranslated("ungültige Ganzzahl %s", "invalid integer %s", "y")},
    {"collation_in_German", "de_DE.UTF-8", {"a", "<", "B"}, {}},
    {"German_collation_in_1000_groups",
     "de_DE.UTF-8",
     collating_in_groups(1000),
     {}},
    {"deep_nesting", "C", closed_groups(5000), {}},
};

ChildSpec sweep_spec(const SweepRow &row, const char *locale,
                     unsigned long failing, const std::string &log) {
  ChildSpec spec = cond_in_locale(row.words, locale);
  spec.program = VARDUNE_TRANSLATED_COND;
  spec.environment["LD_PRELOAD"] = VARDUNE_FAILING_ALLOCATION;
  spec.environment["FAILING_ALLOCATION"] = std::to_string(failing);
  spec.environment["FAILING_ALLOCATION_LOG"] = log;
  return spec;
}

std::string read_file(const std::string &path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)),
                     std::istreambuf_iterator<char>());
}

bool same_end(const ChildResult &a, const ChildResult &b) {
  return a.exited && b.exited && a.status == b.status && a.err == b.err &&
         a.out == b.out;
}

std::string show(const ChildResult &r) {
  return r.exited ? "status " + std::to_string(r.status) + ", stderr: " + r.err
                  : "signal " + std::to_string(r.signal);
}

} // namespace

class AllocationFailures : public ::testing::TestWithParam<SweepRow> {};

TEST_P(AllocationFailures, EveryOneIsHandled) {
  const SweepRow &row = GetParam();
  const std::string log =
      ::testing::TempDir() + "failing_allocation." + std::to_string(getpid());
  {
    const ChildSpec probe = sweep_spec(row, row.locale, 0, log);
    if (!probe.launcher.empty())
      GTEST_SKIP() << "the emulator would load the allocator itself";
    if (sanitized(probe.program))
      GTEST_SKIP() << "the sanitizer's allocator takes the C library's place";
  }
  // With every allocation granted, in the row's locale and in "C".
  const ChildResult full = run_child(sweep_spec(row, row.locale, 0, log));
  const ChildResult in_c = run_child(sweep_spec(row, "C", 0, log));
  ASSERT_TRUE(full.exited && in_c.exited);

  int exhausted = 0, c_library_crashes = 0, c_locale = 0;
  unsigned long failing = 1;
  for (;; ++failing) {
    ASSERT_LT(failing, 100000u) << "the allocations never end";
    remove(log.c_str());
    const ChildResult r = run_child(sweep_spec(row, row.locale, failing, log));
    const std::string notes = read_file(log);
    if (notes.empty()) {
      // Past the last allocation: the full answer.
      EXPECT_TRUE(same_end(r, full)) << show(r);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(failing) + " " + notes);
    if (!r.exited) {
      // The C library's catalogue lookup does not check the allocations
      // of the character-set conversion that it sets up, and dereferences
      // what they returned; nothing of the command's runs then. The
      // allocator notes the lookup itself, whatever names a backtrace
      // finds for the C library's private functions.
      EXPECT_NE(notes.find("in the catalogue lookup"), std::string::npos)
          << show(r);
      ++c_library_crashes;
    } else if (notes.find("setlocale: ENOENT") != std::string::npos) {
      // The C library reports a locale that it could not load for want of
      // memory as one that does not exist; the command takes it for one
      // and goes on in the "C" locale, as it does for an unknown name.
      EXPECT_TRUE(same_end(r, in_c)) << show(r);
      ++c_locale;
    } else if (r.status == 2 &&
               (r.err == "cond: memory exhausted\n" ||
                r.err == "cond: " + de_memory_exhausted + "\n")) {
      EXPECT_EQ(r.out, "");
      ++exhausted;
    } else {
      EXPECT_TRUE(same_end(r, full) ||
                  (r.status == 2 && r.out.empty() && row.also.count(r.err)))
          << show(r);
    }
  }
  remove(log.c_str());
  EXPECT_GT(exhausted, 0) << "no failure reached the command";
  // At most the few points the C library leaves to chance.
  EXPECT_LE(c_library_crashes, 16);
  std::cout << failing - 1 << " allocations: " << exhausted
            << " memory exhausted, " << c_locale << " in the C locale, "
            << c_library_crashes << " crashes of the C library\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, AllocationFailures,
                         ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<SweepRow> &info) {
                           return std::string(info.param.name);
                         });

// The first levels of open groups take no allocation, so with the very
// first allocation failing the groups up to that depth still answer, and
// one level more says "memory exhausted".
TEST(AllocationFailures, FirstLevelsNeedNoAllocation) {
  const struct {
    int levels;
    int status;
    const char *err;
  } rows[] = {
      {64, 0, ""},
      {65, 2, "cond: memory exhausted\n"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.levels) + " levels");
    ChildSpec spec = cond_in_locale(closed_groups(row.levels), "C");
    if (!spec.launcher.empty())
      GTEST_SKIP() << "the emulator would load the allocator itself";
    if (sanitized(spec.program))
      GTEST_SKIP() << "the sanitizer's allocator takes the C library's place";
    spec.environment["LD_PRELOAD"] = VARDUNE_FAILING_ALLOCATION;
    spec.environment["FAILING_ALLOCATION"] = "1";
    expect_outcome(run_child(spec), row.status, row.err);
  }
}
