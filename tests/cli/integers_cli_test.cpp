// Integer operands on the command line: exact comparison of decimal texts
// of any length, their validation, and length operands.
#include "cond_rows.h"

namespace {

// One fixture without state serves four instantiations below: Values, Operators, Invalid and
// Lengths. The prefixes keep their test names apart, so a row name has to be unique within its own
// instantiation, not across the file.
class Integers : public testing::TestWithParam<Row> {};

TEST_P(Integers, Outcome) {
  check_row(GetParam());
}

// Builds a three-word command. The last parameter is the truth value expected of the expression,
// not whether the test passes: false gives a row that expects a well-formed comparison to come out
// false, as opposed to a diagnostic.
Row compare(std::string name, std::string left, std::string op,
            std::string right, bool value) {
  // The three operand strings are moved from here and must not be read afterwards. The name is
  // left alone until the return, where just one branch of the conditional runs and moves it.
  std::vector<std::string> words = {std::move(left), std::move(op),
                                    std::move(right)};
  return value ? yes(std::move(name), words) : no(std::move(name), words);
}

// Rows aimed at shortcuts that would give a wrong answer. Length decides only once leading zeros
// are dropped: "0009" is longer than "10" yet smaller. Among negatives the order of magnitudes
// reverses, and a zero has no sign. Twenty nines exceed 18446744073709551615, so a conversion that
// saturates at 64 bits would make them equal to the neighbour ending in 8, and
// 18446744073709551616 cut to 64 bits would be 0. The thirty-digit pair differs in its last digit,
// which a double cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Values, Integers,
    testing::Values(
        compare("leading_zeros", "007", "-eq", "7", true),
        compare("more_digits", "10", "-gt", "9", true),
        compare("more_digits_after_zeros", "100", "-gt", "099", true),
        compare("zeros_only_longer", "0009", "-lt", "10", true),
        compare("negative_zero", "-0", "-eq", "0", true),
        compare("negative_zeros_plus_zero", "-00", "-eq", "+0", true),
        compare("zero_negative_zero", "0", "-eq", "-0", true),
        compare("negative_zero_not_less", "-0", "-lt", "0", false),
        compare("negative_zero_not_above", "0", "-gt", "-000", false),
        compare("negative_zero_equal_zeros", "-0", "-ne", "000", false),
        compare("both_negative_zero", "-0", "-eq", "-00", true),
        compare("negative_zero_below_one", "-0", "-lt", "1", true),
        compare("one_above_negative_zero", "1", "-gt", "-0", true),
        compare("negative_magnitudes", "-100", "-lt", "-99", true),
        compare("negative_same_length", "-12", "-lt", "-11", true),
        compare("negative_below_positive", "-5", "-lt", "3", true),
        compare("positive_above_negative", "3", "-gt", "-5", true),
        compare("plus_sign", "+5", "-eq", "5", true),
        compare("negative_leading_zeros", "-007", "-eq", "-7", true),
        compare("blanks_around", " 12 ", "-eq", "12", true),
        compare("tab_newline_around", "\t12\n", "-eq", "12", true),
        compare("all_c_white_space", " \t\n\v\f\r12\r\f\v\n\t ", "-eq", "12",
                true),
        compare("blank_then_sign", "  -3", "-lt", " +2 ", true),
        compare("twenty_nines", std::string(20, '9'), "-gt",
                std::string(19, '9') + "8", true),
        compare("twenty_nines_negative", "-" + std::string(20, '9'), "-lt",
                "-" + std::string(19, '9') + "8", true),
        compare("thirty_digits_plus_one", "123456789012345678901234567890",
                "-lt", "123456789012345678901234567891", true),
        compare("thirty_digits_unequal", "123456789012345678901234567890",
                "-ne", "123456789012345678901234567891", true),
        compare("beyond_int64", "9223372036854775808", "-gt",
                "9223372036854775807", true),
        compare("beyond_int64_negative", "-9223372036854775809", "-lt",
                "-9223372036854775808", true),
        compare("beyond_uint64", "18446744073709551616", "-gt",
                "18446744073709551615", true),
        compare("wraps_to_zero_if_truncated", "18446744073709551616", "-eq",
                "0", false),
        compare("hundred_zeros_then_one", std::string(100, '0') + "1", "-eq",
                "1", true),
        compare("long_negative_vs_short", "-" + std::string(60, '1'), "-lt",
                "-2", true),
        compare("long_equal", std::string(80, '7'), "-eq",
                "+" + std::string(3, '0') + std::string(80, '7') + " ", true)),
    row_name);

// The six operators on each order of two integers.
std::vector<Row> operator_rows() {
  struct Op {
    const char *word;
    // The operator's result when the left operand is less than, equal to or greater than the right
    // one.
    bool less, equal, greater;
  };
  const Op ops[] = {{"-eq", false, true, false}, {"-ne", true, false, true},
                    {"-lt", true, false, false}, {"-le", true, true, false},
                    {"-gt", false, false, true}, {"-ge", false, true, true}};
  struct Pair {
    const char *name, *left, *right;
    // Sign of left compared with right: -1, 0 or 1. It is written by hand, so it has to agree with
    // the two texts.
    int order;
  };
  // The equal pair differs as text, so a string comparison would fail it. The greater pair has 21
  // digits against 20, both beyond 64 bits, and compared as text it would come out reversed, as
  // '1' sorts before '9'.
  const Pair pairs[] = {
      {"less", "-2", "1", -1},
      {"equal", "+42", "042", 0},
      {"greater", "100000000000000000000", "99999999999999999999", 1}};
  std::vector<Row> rows;
  for (const Op &op : ops)
    for (const Pair &pair : pairs) {
      // The pair's order picks the column of the operator's row: "-ge" with -2 and 1 has order -1,
      // takes less, and so expects false.
      const bool value = pair.order < 0    ? op.less
                         : pair.order == 0 ? op.equal
                                           : op.greater;
      // The + 1 skips the dash, because googletest allows only letters, digits and underscores in
      // a parameter's name: "-eq" with the pair "less" becomes "eq_less". Six operators on three
      // pairs give 18 distinct names.
      rows.push_back(compare(std::string(op.word + 1) + "_" + pair.name,
                             pair.left, op.word, pair.right, value));
    }
  return rows;
}

// ValuesIn copies the elements, so the temporary vector may end with this expression.
INSTANTIATE_TEST_SUITE_P(Operators, Integers,
                         testing::ValuesIn(operator_rows()), row_name);

// Puts the bad word on the right of a valid 1, so the diagnostic can name no other operand. The
// word is copied, not moved, because it is needed twice: in the command and as the argument of the
// expected message.
Row invalid(std::string name, std::string word) {
  return fails(std::move(name), {"1", "-eq", word}, "invalid integer %s",
               {word});
}

// With two bad operands the left one is named. The three rows in C.UTF-8 spell out the quotation
// marks U+2018 and U+2019 as bytes; both foreign digits mean one, so accepting them would make the
// comparison true instead of an error. In the last row the literal is split after \x98 because a
// hexadecimal escape takes in the hex digits that follow, and the "1" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Invalid, Integers,
    testing::Values(
        invalid("blank_inside", "1 2"), invalid("empty", ""),
        invalid("blank_only", " "), invalid("plus_only", "+"),
        invalid("minus_only", "-"), invalid("minus_blank", "- 1"),
        invalid("plus_minus", "+-1"), invalid("double_minus", "--1"),
        invalid("double_plus", "++1"), invalid("letter_after", "12a"),
        invalid("minus_after", "1-"), invalid("hex", "0x10"),
        invalid("exponent", "1e3"), invalid("fraction", "1.0"),
        invalid("tab_inside", "1\t2"), invalid("letters", "abc"),
        invalid("dash_l_last", "-l"),
        fails("left_reported_first", {"abc", "-eq", "xyz"},
              "invalid integer %s", {"abc"}),
        fails("left_valid_right_not", {"1", "-lt", "xyz"}, "invalid integer %s",
              {"xyz"}),
        fails("invalid_in_long_form", {"-l", "abc", "-eq", "x", "-o", "y"},
              "invalid integer %s", {"x"}),
        // A digit of another script is no digit.
        Row{"arabic_indic_digit",
            {"\xd9\xa1", "-eq", "1"},
            2,
            "invalid integer \xe2\x80\x98\xd9\xa1\xe2\x80\x99",
            {},
            {"C.UTF-8"}},
        Row{"fullwidth_digit",
            {"1", "-eq", "\xef\xbc\x91"},
            2,
            "invalid integer \xe2\x80\x98\xef\xbc\x91\xe2\x80\x99",
            {},
            {"C.UTF-8"}},
        // Outside the C locale's white space.
        Row{"no_break_space",
            {"1", "-eq", "1\xc2\xa0"},
            2,
            "invalid integer \xe2\x80\x98"
            "1\xc2\xa0\xe2\x80\x99",
            {},
            {"C.UTF-8"}}),
    row_name);

// A length is compared as a number: ten bytes against "9" would pass "-le" if compared as text. It
// counts bytes, so C3 A9, one character in UTF-8, gives 2, and the word after "-l" may look like
// an integer without being read as one: "-5" has length 2. The last row is a string comparison of
// two equal words, with "-l" as a plain operand.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Integers,
    testing::Values(
        yes("empty_is_zero", {"-l", "", "-eq", "0"}),
        yes("three", {"-l", "abc", "-eq", "3"}),
        yes("above_negative", {"-l", "abc", "-gt", "-1"}),
        yes("leading_zero_right", {"-l", "x", "-eq", "01"}),
        yes("two_digits", {"-l", "abcdefghij", "-eq", "10"}),
        no("two_digits_not_nine", {"-l", "abcdefghij", "-le", "9"}),
        yes("bytes_not_characters", {"-l", "\xc3\xa9", "-eq", "2"}),
        yes("word_never_validated", {"-l", "-5", "-eq", "2"}),
        yes("both_sides", {"-l", "abc", "-eq", "-l", "xyz"}),
        yes("both_sides_order", {"-l", "ab", "-lt", "-l", "xyz"}),
        yes("right_side", {"3", "-eq", "-l", "abc"}),
        yes("right_side_of_empty", {"-0", "-eq", "-l", ""}),
        yes("long_word", {"-l", std::string(1234, 'w'), "-eq", "1234"}),
        // Three words: "-l" is the right operand itself, no length form.
        fails("right_dash_l_alone", {"1", "-eq", "-l"}, "invalid integer %s",
              {"-l"}),
        yes("left_dash_l_alone", {"-l", "=", "-l"})),
    row_name);

} // namespace
