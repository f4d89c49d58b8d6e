// Expressions of one to four words, which have rules of their own.
#include "cond_rows.h"

namespace {

// Shared by all four tables and without state of its own. A row's name becomes part of its test's
// name, so it must be unique within its table and hold only letters, digits and underscores.
class ByCount : public testing::TestWithParam<Row> {};

// With neither adjust nor map passed, the words reach the command exactly as the tables give them.
// The status is compared exactly, so a false answer (1) cannot pass for an error (2).
TEST_P(ByCount, Outcome) {
  check_row(GetParam());
}

// A lone word is only tested for being non-empty, whatever it looks like: "-n" is true instead of
// lacking an operand, and a blank counts as text.
INSTANTIATE_TEST_SUITE_P(
    OneWord, ByCount,
    testing::Values(yes("word", {"x"}), no("empty", {""}), yes("bang", {"!"}),
                    yes("unary_operator", {"-n"}), yes("file_operator", {"-f"}),
                    yes("open_paren", {"("}), yes("close_paren", {")"}),
                    yes("and", {"-a"}), yes("blank", {" "})),
    row_name);

// After "!" the second word is judged as a lone word and the answer inverted: "!" "!" is false
// because the second "!" is not empty. "--" has the shape of an operator and fails on its letter,
// whereas "-" and "-nn" only lack an argument.
INSTANTIATE_TEST_SUITE_P(
    TwoWords, ByCount,
    testing::Values(
        no("bang_word", {"!", "x"}), yes("bang_empty", {"!", ""}),
        no("bang_bang", {"!", "!"}),
        missing_after("plain_pair", {"a", "b"}, "b"),
        missing_after("paren_pair", {"(", ")"}, ")"),
        missing_after("word_bang", {"x", "!"}, "!"),
        // Only a word of exactly two characters is tried as an operator.
        missing_after("lone_dash", {"-", "x"}, "x"),
        missing_after("lone_dash_empty", {"-", ""}, ""),
        missing_after("three_characters", {"-nn", "x"}, "x"),
        missing_after("bang_prefix_word", {"!x", "y"}, "y"),
        fails("unknown_letter", {"-q", "x"}, "%s: unary operator expected",
              {"-q"}),
        fails("double_dash", {"--", "x"}, "%s: unary operator expected",
              {"--"}),
        yes("unary", {"-n", "x"}), no("unary_false", {"-n", ""}),
        yes("unary_takes_paren", {"-n", ")"})),
    row_name);

// With no comparison in the middle, a leading "!" inverts the two-word answer: "-n" "" gives 1, so
// "!" "-n" "" gives 0. An error is not inverted: "!" "x" "y" still reports the missing argument. A
// middle "-a" does not outrank "!", so "!" "-a" "x" fails on "-a" as a unary operator.
INSTANTIATE_TEST_SUITE_P(
    ThreeWords, ByCount,
    testing::Values(
        // A binary operator in the middle comes before every other rule.
        no("bang_is_left_operand", {"!", "=", "x"}),
        no("parens_compared", {"(", "=", ")"}),
        yes("parens_equal", {"(", "!=", ")"}),
        yes("dash_f_compared", {"-f", "=", "-f"}),
        no("bang_unequal_bang", {"!", "!=", "!"}),
        yes("group_word", {"(", "x", ")"}), no("group_empty", {"(", "", ")"}),
        yes("group_and_word", {"(", "-a", ")"}),
        no("and_empty", {"x", "-a", ""}), yes("or_empty", {"x", "-o", ""}),
        no("empty_or_empty", {"", "-o", ""}),
        yes("and_words", {"a", "-a", "b"}),
        yes("bang_bang_word", {"!", "!", "x"}),
        yes("bang_unary_false", {"!", "-n", ""}),
        no("bang_unary_true", {"!", "-z", ""}),
        missing_after("bang_then_pair", {"!", "x", "y"}, "y"),
        fails("bang_and", {"!", "-a", "x"}, "%s: unary operator expected",
              {"-a"}),
        fails("no_operator", {"x", "y", "z"}, "%s: binary operator expected",
              {"y"}),
        fails("unclosed_group", {"(", "x", "y"}, "%s: binary operator expected",
              {"x"}),
        fails("operator_prefix", {"x", "-e", "y"},
              "%s: binary operator expected", {"-e"}),
        // "-n" takes "-a" as its operand; "x" is left over.
        fails("unary_swallows_and", {"-n", "-a", "x"}, "extra argument %s",
              {"x"}),
        fails("open_paren_and", {"(", "-a", "x"}, "%s: unary operator expected",
              {"-a"})),
    row_name);

// "x" "-a" "" gives 1, which "!" in front turns into 0; negating "x" alone would leave the
// conjunction false. The missing-argument message names the last word of the whole command, not of
// the group: "(" "a" "b" ")" reports ")", not "b".
INSTANTIATE_TEST_SUITE_P(
    FourWords, ByCount,
    testing::Values(
        no("bang_comparison", {"!", "x", "=", "x"}),
        yes("bang_comparison_false", {"!", "x", "=", "y"}),
        // "!" negates the three words after it as a whole, not "x" alone.
        yes("bang_whole_conjunction", {"!", "x", "-a", ""}),
        no("bang_whole_disjunction", {"!", "", "-o", "x"}),
        no("bang_group", {"!", "(", "x", ")"}),
        no("three_bangs", {"!", "!", "!", "x"}),
        no("bang_then_comparison_of_bang", {"!", "=", "=", "="}),
        fails("bang_then_three_words", {"!", "a", "b", "c"},
              "%s: binary operator expected", {"b"}),
        yes("group_bang_empty", {"(", "!", "", ")"}),
        no("group_bang_word", {"(", "!", "x", ")"}),
        // The rule reads "!" ")" inside; the grammar would close the group
        // at the first ")" and leave the last one over.
        no("group_bang_paren", {"(", "!", ")", ")"}),
        yes("group_unary", {"(", "-n", "x", ")"}),
        missing_after("group_pair", {"(", "a", "b", ")"}, ")"),
        fails("group_unknown_unary", {"(", "-q", "x", ")"},
              "%s: unary operator expected", {"-q"}),
        missing_after("trailing_or", {"a", "=", "b", "-o"}, "-o"),
        missing_after("group_then_and", {"(", "x", ")", "-a"}, "-a"),
        fails("and_then_unclosed_group", {"x", "-a", "(", "x"}, "%s expected",
              {")"}),
        fails("and_then_pair", {"x", "-a", "y", "z"}, "extra argument %s",
              {"z"}),
        yes("length_form", {"-l", "abc", "-eq", "3"}),
        yes("right_length_form", {"3", "-eq", "-l", "abc"})),
    row_name);

} // namespace
