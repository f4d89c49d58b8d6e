// The general grammar: precedence, negation, groups, evaluation of every
// term, and the messages of malformed expressions.
#include "cond_rows.h"
#include "nesting_words.h"

#include <random>

namespace {

class Grammar : public testing::TestWithParam<Row> {};

TEST_P(Grammar, Outcome) {
  check_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, Grammar,
    testing::Values(
        // -a binds tighter than -o; reading left to right without
        // precedence would give the opposite result in each of these.
        yes("or_of_and", {"", "-a", "x", "-o", "x"}),
        yes("and_after_or", {"x", "-o", "", "-a", ""}),
        no("and_false_or_false", {"x", "-a", "", "-o", ""}),
        yes("or_chain", {"", "-o", "", "-o", "", "-o", "x"}),
        no("and_chain", {"x", "-a", "x", "-a", "x", "-a", ""}),
        yes("conjunctions_or", {"", "-a", "x", "-o", "x", "-a", "x"}),
        no("conjunctions_or_false", {"x", "-a", "", "-o", "", "-a", "x"}),
        // "!" binds to the next term alone.
        yes("bang_first_term_only", {"!", "x", "-o", "x", "-a", "x"}),
        no("bang_first_term_false", {"!", "x", "-o", "", "-a", "x"}),
        yes("bang_empty_term", {"!", "", "-o", "", "-a", "x"}),
        no("bang_group", {"!", "(", "a", "-o", "", ")"}),
        yes("bang_comparison", {"!", "a", "=", "b", "-a", "c"}),
        no("bang_comparison_true", {"!", "a", "=", "a", "-a", "c"}),
        yes("bang_unary", {"!", "-z", "x", "-a", "c"}),
        // The binary reading comes before the unary one.
        yes("dash_f_as_string", {"-f", "=", "-f", "-a", "x"}),
        // "-l" two words after "=" is the right length form, which takes
        // "-a" as its word, so "x" is left over.
        fails("right_length_form_takes_and", {"-l", "=", "-l", "-a", "x"},
              "extra argument %s", {"x"}),
        yes("dash_l_as_string", {"", "-o", "-l", "=", "-l"}),
        yes("bang_unequal_is_a_word", {"!=", "-a", "x"}),
        yes("bang_unequal_term", {"x", "-a", "!=", "-o", ""}),
        yes("length_form", {"-l", "abc", "-eq", "3", "-a", "x"}),
        no("length_form_false", {"-l", "abc", "-eq", "2", "-a", "x"}),
        // R < 4 after "-a": no length form, and "-l" is no unary operator.
        fails("dash_l_short", {"x", "-a", "-l", "abc"},
              "%s: unary operator expected", {"-l"}),
        // An operator two words on makes no length form without a right
        // operand after it, nor one word on a binary form.
        fails("length_form_needs_four_words", {"a", "-a", "-l", "x", "="},
              "%s: unary operator expected", {"-l"}),
        fails("binary_form_needs_three_words", {"x", "-a", "a", "="},
              "extra argument %s", {"="}),
        // A unary operator takes the next word, whatever it is.
        fails("unary_swallows_or", {"x", "-a", "-n", "-o", "y"},
              "extra argument %s", {"y"})),
    row_name);

INSTANTIATE_TEST_SUITE_P(
    Groups, Grammar,
    testing::Values(
        yes("group_or_group", {"(", "", ")", "-o", "(", "x", ")"}),
        no("group_and_group", {"(", "x", ")", "-a", "(", "", ")"}),
        yes("comparison_group", {"(", "x", "=", "y", ")", "-o", "x"}),
        yes("length_group", {"(", "-l", "abc", "-eq", "3", ")", "-a", "x"}),
        yes("bang_in_group", {"(", "!", "x", "=", "y", ")", "-a", "x"}),
        yes("bang_before_groups", {"!", "(", "", ")", "-a", "!", "(", "", ")"}),
        // ")" four words after the group's first word still closes it, so
        // the four words follow the four-word rule: "!" negates all three.
        yes("group_of_four_negated_whole", {"(", "!", "x", "-a", "", ")"}),
        no("group_of_four_pair", {"(", "x", "-a", "", ")", "-o", ""}),
        // The group's ")" lies beyond the four words after its first one,
        // so the group is read whole by the grammar.
        yes("long_group", {"(", "a", "-a", "b", "-a", "c", ")"}),
        no("long_group_false", {"(", "a", "-a", "b", "-a", "", ")"}),
        yes("nested_long_groups",
            {"(", "(", "a", "-a", "b", "-a", "c", ")", ")"}),
        // The count stops at the first ")": "(" "a" is a failed pair.
        missing_after("nested_short_groups", {"(", "(", "a", ")", ")"}, ")"),
        fails("unclosed_after_and", {"x", "-a", "(", "a"}, "%s expected",
              {")"}),
        fails("unclosed_long_group",
              {"x", "-a", "(", "a", "-a", "b", "-a", "c"}, "%s expected",
              {")"}),
        fails("found_instead_of_paren", {"(", "a", "b", "c", "d", "e"},
              "%s expected, found %s", {")", "b"}),
        fails("found_after_conjunction", {"(", "x", "-a", "y", "z", ")"},
              "%s expected, found %s", {")", "z"}),
        missing_after("open_paren_last", {"x", "-a", "y", "-o", "("}, "("),
        // The group's first word is never its closing parenthesis.
        yes("close_paren_as_group_word", {"(", ")", ")", "-a", "x"}),
        missing_after("close_paren_first_then_and", {"(", ")", "-a", "x", "-a"},
                      "-a")),
    row_name);

INSTANTIATE_TEST_SUITE_P(
    Missing, Grammar,
    testing::Values(
        missing_after("bang_last", {"x", "-a", "!"}, "!"),
        missing_after("or_last", {"x", "-a", "y", "-o"}, "-o"),
        missing_after("and_last", {"x", "-a", "y", "-a"}, "-a"),
        missing_after("bangs_last", {"x", "-o", "y", "-a", "!", "!"}, "!"),
        missing_after("unary_last", {"x", "-a", "-d"}, "-d"),
        missing_after("unary_last_long", {"x", "-a", "y", "-a", "-f"}, "-f"),
        fails("unknown_unary", {"x", "-o", "-q", "y"},
              "%s: unary operator expected", {"-q"}),
        fails("extra_after_expression", {"x", "-a", "y", "z", "-o", "w"},
              "extra argument %s", {"z"})),
    row_name);

// Every term is evaluated, so a malformed term after a settled result
// is still found.
INSTANTIATE_TEST_SUITE_P(
    NoShortCircuit, Grammar,
    testing::Values(
        fails("after_false_and", {"x", "=", "y", "-a", "1", "-eq", "z"},
              "invalid integer %s", {"z"}),
        fails("invalid_last_operand", {"-n", "abc", "-a", "1", "-lt", "x"},
              "invalid integer %s", {"x"}),
        fails("after_true_or", {"x", "-o", "1", "-eq", "z"},
              "invalid integer %s", {"z"}),
        fails("unary_after_true_or", {"x", "-o", "y", "-a", "-q", "y"},
              "%s: unary operator expected", {"-q"}),
        fails("group_after_true_or", {"x", "-o", "(", "y", "z", "w", ")"},
              "%s: binary operator expected", {"z"}),
        fails("length_after_false_and",
              {"", "-a", "-l", "x", "-ef", "y", "-o", "x"},
              "-ef does not accept -l", {}),
        fails("tty_after_true_or", {"x", "-o", "-t", "x", "-a", "y"},
              "invalid integer %s", {"x"})),
    row_name);

// Any number of "!" before a term; only the parity counts.
std::vector<Row> parity_rows() {
  std::vector<Row> rows;
  for (int bangs = 0; bangs <= 6; ++bangs) {
    std::vector<std::string> first(bangs, "!"), second = {"x", "-a"};
    first.insert(first.end(), {"x", "-a", "x", "-a", "x"});
    second.insert(second.end(), bangs, "!");
    second.insert(second.end(), {"", "-o", "", "-a", "x"});
    const std::string n = std::to_string(bangs);
    rows.push_back(bangs % 2 ? no("first_term_" + n, first)
                             : yes("first_term_" + n, first));
    rows.push_back(bangs % 2 ? yes("second_term_" + n, second)
                             : no("second_term_" + n, second));
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Parity, Grammar, testing::ValuesIn(parity_rows()),
                         row_name);

// Nesting far deeper than any recursion limit a stack would set by itself,
// and on either side of each depth where the open groups move to larger
// storage.
std::vector<Row> nesting_rows() {
  std::vector<Row> rows;
  for (int depth : {63, 64, 65, 127, 128, 129, 256, 257})
    rows.push_back(
        yes("closed_groups_" + std::to_string(depth), closed_groups(depth)));
  for (int depth : {1000, 1001, 20000}) {
    std::vector<std::string> words;
    for (int k = 0; k < depth; ++k)
      words.insert(words.end(), {"!", "("});
    words.insert(words.end(), {"a", "-a", "b", "-a", "c"});
    words.insert(words.end(), depth, ")");
    const std::string name = "negated_groups_" + std::to_string(depth);
    rows.push_back(depth % 2 ? no(name, words) : yes(name, words));
  }
  std::vector<std::string> unclosed(5000, "(");
  unclosed.insert(unclosed.end(), {"a", "-a", "b", "-a", "c"});
  unclosed.insert(unclosed.end(), 4999, ")");
  rows.push_back(fails("one_paren_short", unclosed, "%s expected", {")"}));
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Nesting, Grammar, testing::ValuesIn(nesting_rows()),
                         row_name);

// Random expressions over the words that matter to the grammar: whatever
// they are, the command ends normally with 0, 1 or 2, writes nothing on
// standard output, and a diagnostic, exactly one line, exactly when the
// status is 2.
TEST(Grammar, AnyWordsGiveOneOfThreeOutcomes) {
  static const char *const vocabulary[] = {
      "!",   "(",   ")",   "-a",  "-o", "-l",  "=",        "!=", "<",
      "-eq", "-lt", "-ef", "-nt", "-n", "-z",  "-f",       "-t", "-q",
      "x",   "",    "0",   "-1",  " 2", "12a", "/dev/null"};
  std::mt19937 random(12345);
  for (int round = 0; round < 120; ++round) {
    std::vector<std::string> words(1 + random() % 10);
    for (auto &w : words)
      w = vocabulary[random() % (sizeof vocabulary / sizeof *vocabulary)];
    SCOPED_TRACE(show_words(words));
    const ChildResult r = run_child(cond_in_locale(words, "C"));
    ASSERT_TRUE(r.exited);
    ASSERT_LE(r.status, 2);
    EXPECT_EQ(r.out, "");
    if (r.status == 2) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      EXPECT_EQ(r.err.rfind(default_prefix(cond_in_locale({}, "C")) + ": ", 0),
                0u)
          << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

} // namespace
