// Rows of expected outcomes for the command, and the checks that run them:
// the exit status, the exact bytes of standard error and an empty standard
// output.
#pragma once

#include "child.h"
#include "expected_text.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Whether the suite can choose entry 0 of the command's argument vector;
// behind a launcher that has no option for it, the command gets its path.
inline bool argv0_is_chosen(const ChildSpec &spec) {
  return spec.launcher.empty() || !spec.launcher_argv0.empty();
}

// The command as the rows run it: entry 0 "cond", the locale in LC_ALL and
// the generated locales reachable through LOCPATH, nothing else inherited.
inline ChildSpec cond_in_locale(const std::vector<std::string> &words,
                                const std::string &locale) {
  ChildSpec spec = cond_spec(words);
  spec.argv0 = "cond";
  spec.environment["LC_ALL"] = locale;
  spec.environment["LOCPATH"] = test_locpath();
  return spec;
}

// The prefix the command should give its diagnostics when run as
// cond_in_locale sets it up.
inline std::string default_prefix(const ChildSpec &spec) {
  if (argv0_is_chosen(spec))
    return "cond";
  const size_t slash = spec.program.rfind('/');
  return slash == std::string::npos ? spec.program
                                    : spec.program.substr(slash + 1);
}

// The outcome of one run: a normal exit with status, exactly err on
// standard error, nothing on standard output.
inline void expect_outcome(const ChildResult &r, int status,
                           const std::string &err) {
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal
                        << ", stderr: " << r.err;
  EXPECT_EQ(r.status, status) << "stderr: " << r.err;
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.out, "");
}

// One row: the words, the exit status, and the diagnostic as a format whose
// "%s" stand for the quoted words (an empty format: no diagnostic).
struct Row {
  std::string name;
  std::vector<std::string> words;
  int status;
  std::string format;
  std::vector<std::string> quoted_words;
  // The locales to run in; by default "C", and also C.UTF-8 when a
  // diagnostic is expected, so that both kinds of marks are seen.
  std::vector<std::string> locales;
};

inline void PrintTo(const Row &row, std::ostream *os) {
  *os << show_words(row.words);
}

inline std::string row_name(const testing::TestParamInfo<Row> &info) {
  return info.param.name;
}

inline std::vector<std::string> row_locales(const Row &row) {
  if (!row.locales.empty())
    return row.locales;
  if (row.format.empty())
    return {"C"};
  return {"C", "C.UTF-8"};
}

// The text of a word after the fixture's substitutions.
using WordMap = std::function<std::string(const std::string &)>;

// Runs a row in each of its locales; adjust may change the child's set-up
// (descriptors, privileges) and map the words (fixture paths).
inline void check_row(const Row &row,
                      const std::function<void(ChildSpec &)> &adjust = {},
                      const WordMap &map = {}) {
  std::vector<std::string> words = row.words, quoted_words = row.quoted_words;
  if (map) {
    for (auto &w : words)
      w = map(w);
    for (auto &w : quoted_words)
      w = map(w);
  }
  for (const auto &locale : row_locales(row)) {
    SCOPED_TRACE("LC_ALL=" + locale + " words " + show_words(words));
    ChildSpec spec = cond_in_locale(words, locale);
    if (adjust)
      adjust(spec);
    const std::string err =
        row.format.empty()
            ? ""
            : default_prefix(spec) + ": " +
                  fill_message(row.format, quoted_words, locale) + "\n";
    expect_outcome(run_child(spec), row.status, err);
  }
}

// Shorthands for the tables.
inline Row yes(std::string name, std::vector<std::string> words) {
  return {std::move(name), std::move(words), 0, "", {}, {}};
}
inline Row no(std::string name, std::vector<std::string> words) {
  return {std::move(name), std::move(words), 1, "", {}, {}};
}
inline Row fails(std::string name, std::vector<std::string> words,
                 std::string format, std::vector<std::string> quoted_words) {
  return {std::move(name),   std::move(words),        2,
          std::move(format), std::move(quoted_words), {}};
}
inline Row missing_after(std::string name, std::vector<std::string> words,
                         std::string word) {
  return fails(std::move(name), std::move(words), "missing argument after %s",
               {std::move(word)});
}
