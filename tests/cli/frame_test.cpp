// The command's frame: exit statuses, the program name in diagnostics and
// words left over after the expression.
#include "cond_rows.h"

#include <fcntl.h>

namespace {

class Frame : public testing::TestWithParam<Row> {};

TEST_P(Frame, Outcome) {
  check_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Frame,
    testing::Values(
        no("no_words", {}), yes("true_is_0", {"x"}), no("false_is_1", {""}),
        fails("four_plain_words_leave_the_second", {"a", "b", "c", "d"},
              "extra argument %s", {"b"}),
        fails("group_then_a_word", {"(", "a", ")", "b"}, "extra argument %s",
              {"b"}),
        // The group's two words fail the two-word rule; the message names
        // the last word of the whole command line.
        missing_after("failed_pair_names_the_last_word",
                      {"(", "a", "b", ")", "-o", "x"}, "x"),
        // What was read so far was true, and still the status is 2.
        fails("true_so_far_then_extra", {"x", "-o", "y", "z"},
              "extra argument %s", {"z"}),
        fails("false_so_far_then_extra", {"", "-a", "y", "z"},
              "extra argument %s", {"z"}),
        // Longer than the first quoting slot's static buffer.
        fails("long_extra_word", {"a", std::string(300, 'c'), "b", "d"},
              "extra argument %s", {std::string(300, 'c')}),
        fails("long_word_quoted_whole", {"x", std::string(1000, 'y'), "z"},
              "%s: binary operator expected", {std::string(1000, 'y')})),
    row_name);

// Entry 0 of the argument vector and the name that prefixes diagnostics.
struct NameRow {
  const char *name;
  const char *argv0;
  const char *short_name;
};

class ProgramName : public testing::TestWithParam<NameRow> {};

TEST_P(ProgramName, PrefixesTheDiagnostic) {
  const NameRow &row = GetParam();
  for (const char *locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    ChildSpec spec = cond_in_locale({"a", "b"}, locale);
    if (!argv0_is_chosen(spec))
      GTEST_SKIP() << "the launcher cannot set the command's entry 0";
    spec.argv0 = row.argv0;
    expect_outcome(run_child(spec), 2,
                   std::string(row.short_name) + ": missing argument after " +
                       quoted("b", locale) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramName,
    testing::Values(
        NameRow{"installed", "/usr/local/bin/prog", "prog"},
        NameRow{"bare", "prog", "prog"},
        NameRow{"bare_lt", "lt-prog", "lt-prog"},
        NameRow{"bare_lt_without_hyphen", "ltprog", "ltprog"},
        NameRow{"libtool_dir_lt_without_hyphen", "build/.libs/ltprog",
                "ltprog"},
        NameRow{"relative", "build/prog", "prog"},
        NameRow{"libtool_wrapper", "build/.libs/lt-prog", "prog"},
        NameRow{"libtool_dir", "build/.libs/prog", "prog"},
        // The directory part ".libs/" has 6 bytes: no "/.libs/" in it.
        NameRow{"libs_at_start", ".libs/prog", "prog"},
        NameRow{"libs_at_start_lt", ".libs/lt-prog", "lt-prog"},
        NameRow{"libs_at_root", "/.libs/prog", "prog"},
        NameRow{"libs_at_root_lt", "/.libs/lt-prog", "prog"},
        NameRow{"lt_outside_libs", "build/lt-prog", "lt-prog"},
        NameRow{"not_quite_libs", "build/x.libs/lt-prog", "lt-prog"},
        NameRow{"libs_not_last", "build/.libs/sub/lt-prog", "lt-prog"},
        NameRow{"libs_double_slash", "build/.libs//lt-prog", "lt-prog"},
        NameRow{"lt_only", "build/.libs/lt-", ""},
        NameRow{"trailing_slash", "prog/", ""}),
    [](const testing::TestParamInfo<NameRow> &info) {
      return std::string(info.param.name);
    });

// The command reads no descriptor but the one "-t" asks about, so it works
// with standard input closed or at end of file, and standard error still
// gets its diagnostic.
TEST(StandardInput, ClosedOrEmptyChangesNothing) {
  const FdSetup closed{FdSetup::CLOSED, "", 0, -1};
  const FdSetup devnull{FdSetup::OPEN, "/dev/null", O_RDONLY, -1};
  for (const FdSetup &in : {closed, devnull}) {
    SCOPED_TRACE(in.kind == FdSetup::CLOSED ? "closed" : "/dev/null");
    struct Case {
      std::vector<std::string> words;
      int status;
      std::string err;
    };
    for (const Case &c : {Case{{"x"}, 0, ""}, Case{{"-t", "0"}, 1, ""},
                          Case{{"-e", "/dev/null"}, 0, ""},
                          Case{{"a", "b"}, 2, "missing argument after 'b'"}}) {
      ChildSpec spec = cond_in_locale(c.words, "C");
      spec.in = in;
      expect_outcome(
          run_child(spec), c.status,
          c.err.empty() ? "" : default_prefix(spec) + ": " + c.err + "\n");
    }
  }
}

} // namespace
