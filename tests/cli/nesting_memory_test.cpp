// The memory that nested groups take follows the depth that they reach,
// and comes from the heap: groups side by side take no more than plain
// words, a stack as small as a process can start with holds any depth,
// one thread does it all, and whatever the C library takes of the stack
// for a locale, a catalogue or a character-set conversion, at any depth,
// is what it takes without groups. Where memory runs out, the command says
// "memory exhausted" and never crashes, in any locale, whatever it was
// about to report; a locale that cannot be mapped is not taken for one
// that does not exist.

#include "child_setup.h"
#include "cond_rows.h"
#include "nesting_words.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;

const rlim_t KiB = 1024, MiB = 1024 * KiB;

// The translated cond under the limits, in the locale variables given
// (LC_ALL=C when there are none).
ChildSpec limited(const Words &words, const Limits &limits,
                  const Environment &variables = {}) {
  ChildSpec spec = cond_in_locale(words, "C");
  spec.program = VARDUNE_TRANSLATED_COND;
  for (const auto &[name, value] : variables)
    spec.environment[name] = value;
  set_limits(spec, limits);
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

struct NestingRow {
  const char *name;
  Words words;
  Limits limits;
  Environment environment;
  int status;
  std::string message; // after the prefix; "" for no diagnostic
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
Words failing_groups(int levels, bool closed) {
  Words words = open_groups(levels);
  append(words, {"1", "-eq", "x", "-a", "c"});
  if (closed)
    append(words, {")"}, levels);
  return words;
}

// Closed groups around a conjunction with a comparison inside.
Words groups_around(int levels, const Words &inside) {
  Words words = open_groups(levels);
  append(words, inside);
  append(words, {")"}, levels);
  return words;
}

// An environment value as long as the C library's stack use for it would
// need to matter: the C library copies such values on its stack.
std::string repeated(const std::string &text, size_t bytes) {
  std::string value;
  while (value.size() + text.size() <= bytes)
    value += text;
  return value;
}

// The word counts keep each command line within the argument space that
// its stack limit grants (a quarter of the limit, but at least 128 KiB);
// a row without a limit fits the usual one of 8 MiB.
std::vector<NestingRow> rows() {
  return {
      // Nesting one level deep, however many groups: as much address space
      // as the same words without parentheses need.
      {"side_by_side_in_32MiB_of_address_space",
       side_by_side(40000),
       {8 * MiB, 32 * MiB},
       {},
       0,
       ""},
      {"256_levels_on_a_32KiB_stack",
       failing_groups(256, true),
       {32 * KiB},
       {},
       2,
       "invalid integer 'x'"},
      {"1000_levels_on_a_32KiB_stack",
       failing_groups(1000, false),
       {32 * KiB},
       {},
       2,
       "invalid integer 'x'"},
      // There and back: the value of the innermost group reaches the
      // outermost.
      {"5000_true_levels_on_a_256KiB_stack",
       closed_groups(5000),
       {256 * KiB},
       {},
       0,
       ""},
      {"5000_false_levels_on_a_256KiB_stack",
       groups_around(5000, {"x", "-a", "", "-a", "x"}),
       {256 * KiB},
       {},
       1,
       ""},
      // A byte a level: deep nesting fits where the words themselves do.
      {"100000_levels_in_8MiB_of_address_space",
       closed_groups(100000),
       {8 * MiB, 8 * MiB},
       {},
       0,
       ""},
      {"20000_levels_in_32MiB_of_address_space",
       closed_groups(20000),
       {8 * MiB, 32 * MiB},
       {},
       0,
       ""},
      // No thread can be started, so none is needed.
      {"10000_levels_no_threads_256KiB_stack",
       failing_groups(10000, false),
       {256 * KiB, 0, true},
       {},
       2,
       "invalid integer 'x'"},
      // The C library's stack use grows with LANGUAGE when it looks a
      // message up, with GCONV_PATH when it sets the locale up; at depth
      // it is what it is without groups.
      {"long_LANGUAGE_at_119600_levels",
       unclosed_groups(119600),
       {0, 0, false, true},
       {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", std::string(100000, 'x')}},
       2,
       "\u2018)\u2019 expected"},
      {"long_GCONV_PATH_at_100000_levels",
       groups_around(100000, {"x", "-a", "a", "<", "b", "-a", "x"}),
       {24 * MiB, 0, false, true},
       {{"LC_ALL", "en_US.ISO-8859-1"},
        {"GCONV_PATH", "/nonexistent/" + std::string(100000, 'x')}},
       0,
       ""},
      {"German_LANGUAGE_180000_levels_no_threads",
       unclosed_groups(180000),
       {0, 0, true, true},
       {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", repeated("de:", 100000)}},
       2,
       "\u201e)\u201c erwartet"},
  };
}

class NestingMemory : public ::testing::TestWithParam<NestingRow> {};

TEST_P(NestingMemory, Outcome) {
  const NestingRow &row = GetParam();
  const std::string reason = limits_unavailable(row.limits);
  if (!reason.empty())
    GTEST_SKIP() << reason;
  const ChildSpec spec = limited(row.words, row.limits, row.environment);
  const std::string err =
      row.message.empty() ? ""
                          : default_prefix(spec) + ": " + row.message + "\n";
  expect_outcome(run_child(spec), row.status, err);
}

INSTANTIATE_TEST_SUITE_P(Limits, NestingMemory, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<NestingRow> &info) {
                           return std::string(info.param.name);
                         });

// A group costs no address space: at the smallest limit under which the
// words without a group give their answer, the same words in a group give
// it too. The two forms have nearly the same bytes, and the layout is
// fixed, so the limit is the same for both.
struct GroupedRow {
  const char *name;
  const char *locale;
  Words plain, grouped;
};

void PrintTo(const GroupedRow &row, std::ostream *os) {
  *os << row.name;
}

// A word whose quoted form takes half a megabyte.
const std::string long_word(128 * 1024 - 1, '\x01');

const GroupedRow grouped_rows[] = {
    // German collation puts "a" before "B", the "C" locale after it.
    {"collation_in_German",
     "de_DE.UTF-8",
     {"a", "<", "B", "-a", "x"},
     {"(", "a", "<", "B", ")"}},
    {"diagnostic_in_German",
     "de_DE.UTF-8",
     {"1", "-lt", "y", "-a", "x"},
     {"(", "1", "-lt", "y", ")"}},
    {"long_word_quoted",
     "C",
     {"x", "-a", "x", "-a", "x", "-a", "1", "-eq", long_word},
     {"(", "x", "-a", "x", ")", "-a", "1", "-eq", long_word}},
};

class GroupAddressSpace : public ::testing::TestWithParam<GroupedRow> {};

TEST_P(GroupAddressSpace, SameLimitAsWithoutTheGroup) {
  const GroupedRow &row = GetParam();
  const Limits unlimited = {0, 0, false, true};
  const Environment locale = {{"LC_ALL", row.locale}};
  const std::string reason = limits_unavailable({0, 1 * MiB});
  if (!reason.empty())
    GTEST_SKIP() << reason;

  const ChildResult answer = run_child(limited(row.plain, unlimited, locale));
  ASSERT_TRUE(answer.exited);
  const ChildResult grouped_answer =
      run_child(limited(row.grouped, unlimited, locale));
  ASSERT_TRUE(grouped_answer.exited);
  ASSERT_EQ(grouped_answer.status, answer.status);
  ASSERT_EQ(grouped_answer.err, answer.err);
  auto answers = [&](const Words &words, rlim_t bytes) {
    const ChildResult r =
        run_child(limited(words, {0, bytes, false, true}, locale));
    return r.exited && r.status == answer.status && r.err == answer.err;
  };

  rlim_t low = 1 * MiB, high = 256 * MiB;
  ASSERT_FALSE(answers(row.plain, low));
  ASSERT_TRUE(answers(row.plain, high));
  while (high - low > 4 * KiB) {
    const rlim_t middle = low + (high - low) / 2;
    (answers(row.plain, middle) ? high : low) = middle;
  }
  EXPECT_TRUE(answers(row.grouped, high + 16 * KiB))
      << "the words give their answer from " << high << " bytes on";
}

INSTANTIATE_TEST_SUITE_P(Forms, GroupAddressSpace,
                         ::testing::ValuesIn(grouped_rows),
                         [](const ::testing::TestParamInfo<GroupedRow> &info) {
                           return std::string(info.param.name);
                         });

// The smallest limit, to a page, under which the empty program loads with
// these words and variables, the same addresses in every run, and the
// ways in which the dynamic loader fails in the 16 pages below it.
struct LoaderEdge {
  rlim_t bytes = 0;
  std::set<std::pair<int, std::string>> failures;
};

void find_loader_edge(const Words &words, const Environment &variables,
                      rlim_t page, LoaderEdge *edge) {
  auto run = [&](rlim_t bytes) {
    ChildSpec spec = limited(words, {0, bytes, false, true}, variables);
    spec.program = VARDUNE_EMPTY_PROGRAM;
    return run_child(spec);
  };
  auto loads = [&](rlim_t bytes) {
    const ChildResult r = run(bytes);
    return r.exited && r.status == 0;
  };
  rlim_t low = 1 * MiB, high = 256 * MiB;
  ASSERT_FALSE(loads(low));
  ASSERT_TRUE(loads(high));
  while (high - low > page) {
    const rlim_t middle = (low + (high - low) / 2) / page * page;
    (loads(middle) ? high : low) = middle;
  }
  edge->bytes = high;
  for (rlim_t bytes = high - 16 * page; bytes < high; bytes += page) {
    const ChildResult r = run(bytes);
    ASSERT_TRUE(r.exited) << "the empty program, signal " << r.signal;
    if (r.status != 0)
      edge->failures.insert({r.status, r.err});
  }
  ASSERT_FALSE(edge->failures.empty());
}

// Wherever the address space runs out, the command says so and never dies
// of a signal: page by page, from the smallest limit at which a program
// loads at all up to the one at which the command answers, with the same
// addresses in every run. The answer, "memory exhausted", or a failure of
// the dynamic loader just as the empty program fails there: nothing else.
struct SweptRow {
  const char *name;
  Words words;
};

void PrintTo(const SweptRow &row, std::ostream *os) {
  *os << row.name;
}

const SweptRow swept_rows[] = {
    {"100000_levels", closed_groups(100000)},
    {"long_word_quoted", {"1", "-eq", long_word}},
};

class AddressSpaceSweep : public ::testing::TestWithParam<SweptRow> {};

TEST_P(AddressSpaceSweep, MemoryExhaustedNeverASignal) {
  const Words &words = GetParam().words;
  const std::string reason = limits_unavailable({0, 1 * MiB});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  const rlim_t page = sysconf(_SC_PAGESIZE);
  LoaderEdge edge;
  ASSERT_NO_FATAL_FAILURE(find_loader_edge(words, {}, page, &edge));
  // A limit of 0 is none.
  auto run = [&](rlim_t bytes) {
    return run_child(limited(words, {0, bytes, false, true}));
  };

  const ChildResult answer = run(0);
  ASSERT_TRUE(answer.exited);
  const std::string exhausted =
      default_prefix(limited(words, {})) + ": memory exhausted\n";
  // Every second page: the sweep of the reports below takes every page
  // where the outcome changes.
  int exhausted_runs = 0;
  for (rlim_t bytes = edge.bytes;; bytes += 2 * page) {
    ASSERT_LT(bytes, edge.bytes + 64 * MiB) << "no answer";
    const ChildResult r = run(bytes);
    SCOPED_TRACE("address space " + std::to_string(bytes / 1024) + " KiB");
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    if (r.status == answer.status && r.err == answer.err)
      break;
    if (r.status == 2 && r.err == exhausted) {
      ++exhausted_runs;
      continue;
    }
    ASSERT_TRUE(edge.failures.count({r.status, r.err}))
        << "status " << r.status << ", stderr " << r.err;
  }
  // Memory ran out for the command itself, not only for the loader.
  EXPECT_GT(exhausted_runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, AddressSpaceSweep,
                         ::testing::ValuesIn(swept_rows),
                         [](const ::testing::TestParamInfo<SweptRow> &info) {
                           return std::string(info.param.name);
                         });

// Every report has what it needs wherever the address space runs out, in
// the "C" locale and in German. A report may come when nothing more can be
// mapped, the stack included: one that needed more stack than start-up
// left mapped would die of a signal. And a locale whose files cannot be
// mapped is no missing locale, whose answers are the "C" locale's. From
// the limit at which a program loads to the one at which the command
// answers: page by page where the outcome changes and for 32 pages after,
// every 16th page elsewhere. An environment variable of changing length
// moves the stack within its page from run to run, as address-space
// randomisation would, but the same way in every run of the suite.
struct ReportRow {
  const char *name;
  const char *locale;
  Words words;
  const char *exhausted; // "memory exhausted" in the locale's language and
                         // encoding
  bool language_locale;  // a locale of the catalogues' languages, which
                         // some builds do not generate
};

void PrintTo(const ReportRow &row, std::ostream *os) {
  *os << row.name;
}

const Words deep_groups = closed_groups(34000);
const Words diagnostic_at_depth =
    groups_around(20000, {"x", "-a", "1", "-eq", long_word});
// German collation puts "a" before "B", the "C" locale after it; the
// German locale's files take megabytes.
const Words collation = {"B", "<", "a"};
// In an 8-bit locale the catalogue's text is converted, and the converter
// of KOI8-R is a module that the C library loads then: the report maps
// more than in UTF-8, and the C library's error path where it cannot
// takes stack. The quotation marks of a diagnostic are looked up the same
// way.
const Words deepest_groups = closed_groups(100000);
const char koi8r_exhausted[] = "\xd0\xc1\xcd\xd1\xd4\xd8 "
                               "\xc9\xd3\xde\xc5\xd2\xd0\xc1\xce\xc1";

const ReportRow report_rows[] = {
    {"deep_groups_C", "C", deep_groups, "memory exhausted", false},
    {"deep_groups_German", "de_DE.UTF-8", deep_groups, "Speicher erschöpft",
     false},
    {"diagnostic_at_depth_C", "C", diagnostic_at_depth, "memory exhausted",
     false},
    {"diagnostic_at_depth_German", "de_DE.UTF-8", diagnostic_at_depth,
     "Speicher erschöpft", false},
    {"collation_C", "C", collation, "memory exhausted", false},
    {"collation_German", "de_DE.UTF-8", collation, "Speicher erschöpft", false},
    {"deepest_groups_KOI8_R", "ru_RU.KOI8-R", deepest_groups, koi8r_exhausted,
     true},
    {"diagnostic_at_depth_KOI8_R", "ru_RU.KOI8-R", diagnostic_at_depth,
     koi8r_exhausted, true},
    {"deepest_groups_ISO_8859_1", "es_ES", deepest_groups, "memoria agotada",
     true},
};

class ReportSweep : public ::testing::TestWithParam<ReportRow> {};

TEST_P(ReportSweep, AnswerOrMemoryExhausted) {
  const ReportRow &row = GetParam();
  if (row.language_locale && !VARDUNE_LANGUAGE_LOCALES)
    GTEST_SKIP() << "the locale is generated in the native and the "
                    "big-endian builds";
  const std::string reason = limits_unavailable({0, 1 * MiB});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  const rlim_t page = sysconf(_SC_PAGESIZE);
  const Environment locale = {{"LC_ALL", row.locale}};
  LoaderEdge edge;
  ASSERT_NO_FATAL_FAILURE(find_loader_edge(row.words, locale, page, &edge));
  int runs = 0;
  auto run = [&](rlim_t bytes) {
    Environment variables = locale;
    variables["PADDING"] = std::string(runs++ % 8 * 512, 'p');
    return run_child(limited(row.words, {0, bytes, false, true}, variables));
  };

  const ChildResult answer = run(0);
  ASSERT_TRUE(answer.exited);
  const std::string prefix = default_prefix(limited(row.words, {})) + ": ";
  // Untranslated where the locale itself could not be had.
  const std::set<std::string> exhausted = {prefix + "memory exhausted\n",
                                           prefix + row.exhausted + "\n"};
  int exhausted_runs = 0;
  // How the run under the limit ended: "" for the answer, else its status
  // and what it wrote; a failure of the test when that is not allowed.
  auto outcome = [&](rlim_t bytes) {
    const ChildResult r = run(bytes);
    const std::string at = " at " + std::to_string(bytes / 1024) + " KiB";
    if (!r.exited) {
      ADD_FAILURE() << "signal " << r.signal << at;
    } else if (r.status == answer.status && r.err == answer.err) {
      return std::string();
    } else if (r.status == 2 && exhausted.count(r.err)) {
      ++exhausted_runs;
    } else if (!edge.failures.count({r.status, r.err})) {
      ADD_FAILURE() << "status " << r.status << ", stderr "
                    << r.err.substr(0, 200) << at;
    }
    return std::to_string(r.status) + " " + r.err;
  };

  const rlim_t coarse = 16 * page, window = 32 * page;
  rlim_t bytes = edge.bytes, fine_until = bytes + window;
  for (std::string last = outcome(bytes); !last.empty() && !HasFailure();) {
    ASSERT_LT(bytes, edge.bytes + 64 * MiB) << "no answer";
    const rlim_t step = bytes < fine_until ? page : coarse;
    const std::string next = outcome(bytes + step);
    if (next != last) {
      for (rlim_t between = bytes + page;
           between < bytes + step && !HasFailure(); between += page)
        outcome(between);
      fine_until = bytes + step + window;
    }
    bytes += step;
    last = next;
  }
  EXPECT_GT(exhausted_runs, 0) << "memory never ran out for the command";
  std::cout << runs - 1 << " runs from " << edge.bytes / 1024 << " to "
            << bytes / 1024 << " KiB, " << exhausted_runs
            << " memory exhausted\n";
}

INSTANTIATE_TEST_SUITE_P(Forms, ReportSweep, ::testing::ValuesIn(report_rows),
                         [](const ::testing::TestParamInfo<ReportRow> &info) {
                           return std::string(info.param.name);
                         });

// A locale that exists but cannot be mapped for want of address space,
// which the C library reports as a locale that does not exist, against
// one that does not exist: limits above the one at which a program loads.
struct UnmappedRow {
  const char *name;
  const char *locale;
  rlim_t above_loading;
  int status;
  const char *message; // after the prefix; "" for no diagnostic
};

void PrintTo(const UnmappedRow &row, std::ostream *os) {
  *os << row.name;
}

const UnmappedRow unmapped_rows[] = {
    {"German_without_room_for_its_files", "de_DE.UTF-8", 1 * MiB, 2,
     "memory exhausted"},
    {"German_with_room_for_its_files", "de_DE.UTF-8", 8 * MiB, 1, ""},
    {"missing_locale_with_room_to_spare", "xx_XX.UTF-8", 8 * MiB, 0, ""},
    // With no file to look for, there is nothing to want room for.
    {"missing_locale_without_room", "xx_XX.UTF-8", 1 * MiB, 0, ""},
};

class UnmappedLocale : public ::testing::TestWithParam<UnmappedRow> {};

TEST_P(UnmappedLocale, NotTakenForAMissingOne) {
  const UnmappedRow &row = GetParam();
  const std::string reason = limits_unavailable({0, 1 * MiB});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  const Environment locale = {{"LC_ALL", row.locale}};
  LoaderEdge edge;
  ASSERT_NO_FATAL_FAILURE(
      find_loader_edge(collation, locale, sysconf(_SC_PAGESIZE), &edge));
  const ChildSpec spec = limited(
      collation, {0, edge.bytes + row.above_loading, false, true}, locale);
  const std::string err =
      *row.message ? default_prefix(spec) + ": " + row.message + "\n" : "";
  expect_outcome(run_child(spec), row.status, err);
}

INSTANTIATE_TEST_SUITE_P(Limits, UnmappedLocale,
                         ::testing::ValuesIn(unmapped_rows),
                         [](const ::testing::TestParamInfo<UnmappedRow> &info) {
                           return std::string(info.param.name);
                         });

// A locale whose files are larger than those of any locale of the system
// is no missing locale either: a copy of the German locale with a
// collation file of 9,000,000 bytes, of which the C library reads the
// table at its start. From the limit at which a program loads to the one
// at which the command answers, every fourth page: the answer, "memory
// exhausted", or a failure of the dynamic loader, never the "C" locale's
// order.
TEST(UnmappedLocale, LargerThanTheLocalesOfTheSystem) {
  const std::string reason = limits_unavailable({0, 1 * MiB});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  namespace fs = std::filesystem;
  std::string dir = testing::TempDir() + "cond-large-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const fs::path copy = fs::path(dir) / "de_DE.UTF-8";
  fs::copy(fs::path(VARDUNE_TEST_LOCPATH) / "de_DE.UTF-8", copy,
           fs::copy_options::recursive);
  fs::resize_file(copy / "LC_COLLATE", 9000000);
  const Environment locale = {{"LC_ALL", "de_DE.UTF-8"}, {"LOCPATH", dir}};
  auto run = [&](rlim_t bytes) {
    return run_child(limited(collation, {0, bytes, false, true}, locale));
  };
  const ChildResult answer = run(0);
  expect_outcome(answer, 1, "");

  const rlim_t page = sysconf(_SC_PAGESIZE);
  LoaderEdge edge;
  ASSERT_NO_FATAL_FAILURE(find_loader_edge(collation, locale, page, &edge));
  const std::string prefix = default_prefix(limited(collation, {})) + ": ";
  const std::set<std::string> exhausted = {prefix + "memory exhausted\n",
                                           prefix + "Speicher erschöpft\n"};
  int exhausted_runs = 0;
  rlim_t bytes = edge.bytes;
  for (; !HasFailure(); bytes += 4 * page) {
    ASSERT_LT(bytes, edge.bytes + 64 * MiB) << "no answer";
    const ChildResult r = run(bytes);
    const std::string at = " at " + std::to_string(bytes / 1024) + " KiB";
    if (!r.exited)
      ADD_FAILURE() << "signal " << r.signal << at;
    else if (r.status == answer.status && r.err == answer.err)
      break;
    else if (r.status == 2 && exhausted.count(r.err))
      ++exhausted_runs;
    else if (!edge.failures.count({r.status, r.err}))
      ADD_FAILURE() << "status " << r.status << ", stderr " << r.err << at;
  }
  // Memory ran out for the locale's files, beyond the loader's needs.
  EXPECT_GT(bytes - edge.bytes, 9000000u);
  EXPECT_GT(exhausted_runs, 0);
  fs::remove_all(dir);
}

// An instrumenting tool runs the program on a stack of its own, under an
// address-space limit as well; nesting takes nothing from it.
TEST(NestingMemory, UnderValgrind) {
  const char *valgrind = "/usr/bin/valgrind";
  if (access(valgrind, X_OK) != 0)
    GTEST_SKIP() << "valgrind is not installed";
  const Limits limits = {0, 4096 * MiB};
  const std::string reason = limits_unavailable(limits);
  if (!reason.empty())
    GTEST_SKIP() << reason;
  for (const Words &words :
       {Words{"(", "x", "-a", "x", "-a", "x", ")"}, closed_groups(20000)}) {
    SCOPED_TRACE(std::to_string(words.size()) + " words");
    ChildSpec spec = limited(words, limits);
    spec.args.insert(spec.args.begin(),
                     {"-q", "--error-exitcode=99", spec.program});
    spec.program = valgrind;
    spec.argv0 = "valgrind";
    expect_outcome(run_child(spec), 0, "");
  }
}

} // namespace
