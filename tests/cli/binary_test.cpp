// The binary operators: string equality and collation order, the length
// forms, file identity and modification-time order.
#include "file_fixtures.h"

#include <locale.h>

namespace {

// Parameters are plain Rows, words that need no prepared files. The Equality, Collation and
// LengthForms suites below all run through this one class, so a change to its body affects the
// three of them.
class Strings : public testing::TestWithParam<Row> {};

TEST_P(Strings, Outcome) {
  check_row(GetParam());
}

// Binds a row to one locale and makes its name tell which. Collation lists "equal_not_before" once
// for "C" and once for "en_US.UTF-8"; without the suffix the two would share a name, and
// GoogleTest demands distinct names within a suite. The row is taken by value, so the edits stay
// in this copy.
Row in_locale(Row row, std::string locale) {
  row.name += "_" + locale;
  // GoogleTest accepts only letters, digits and underscores in a parameter name, so
  // "letters_first_en_US.UTF-8" becomes "letters_first_en_US_UTF_8". The cast is needed because
  // isalnum is undefined for a negative char.
  for (char &c : row.name)
    if (!isalnum(static_cast<unsigned char>(c)))
      c = '_';
  // The move has to come after the name is built, since it empties locale. The assignment replaces
  // whatever list the row had.
  row.locales = {std::move(locale)};
  return row;
}

// A false comparison is an answer with status 1, while an unknown operator is a syntax error,
// which is why near misses such as "===" and "-EQ" use fails and not no. "-n" is an operator, but
// a unary one, so it is refused between two operands. In "operators_compared" the position
// decides: the middle "=" is the operator and the outer two are text. The composed row sets one
// accented letter, bytes C3 A9, against "e" with a combining accent, bytes 65 CC 81, and expects
// status 1.
INSTANTIATE_TEST_SUITE_P(
    Equality, Strings,
    testing::Values(yes("equal", {"abc", "=", "abc"}),
                    yes("double_equal", {"abc", "==", "abc"}),
                    no("unequal_same", {"abc", "!=", "abc"}),
                    no("equal_differ", {"abc", "=", "abd"}),
                    yes("unequal_differ", {"abc", "!=", "abd"}),
                    no("prefix", {"abc", "=", "ab"}),
                    yes("empty_equal", {"", "=", ""}),
                    yes("empty_unequal", {"", "!=", "x"}),
                    no("double_equal_differ", {"a", "==", "b"}),
                    yes("operators_compared", {"=", "=", "="}),
                    yes("operator_words_differ", {"-eq", "!=", "-ne"}),
                    // Bytes, not the locale's idea of equal text.
                    Row{"composed_vs_decomposed",
                        {"\xc3\xa9", "=", "e\xcc\x81"},
                        1,
                        "",
                        {},
                        {"en_US.UTF-8"}},
                    fails("triple_equal", {"a", "===", "a"},
                          "%s: binary operator expected", {"==="}),
                    fails("operator_extended", {"1", "-eqx", "1"},
                          "%s: binary operator expected", {"-eqx"}),
                    fails("operator_case", {"1", "-EQ", "1"},
                          "%s: binary operator expected", {"-EQ"}),
                    fails("operator_prefix", {"a", "-n", "b"},
                          "%s: binary operator expected", {"-n"})),
    row_name);

// In "C" the order is that of the byte values; en_US.UTF-8 orders letters
// before case and puts accented letters next to their base letter.
INSTANTIATE_TEST_SUITE_P(
    Collation, Strings,
    testing::Values(
        in_locale(yes("upper_before_lower", {"B", "<", "a"}), "C"),
        in_locale(no("lower_after_upper", {"a", "<", "B"}), "C"),
        in_locale(yes("lower_above_upper", {"a", ">", "B"}), "C"),
        in_locale(no("equal_not_before", {"abc", "<", "abc"}), "C"),
        in_locale(no("equal_not_after", {"abc", ">", "abc"}), "C"),
        in_locale(yes("prefix_before", {"ab", "<", "abc"}), "C"),
        in_locale(no("accent_before_f", {"\xc3\xa9", "<", "f"}), "C"),
        in_locale(yes("letters_first", {"a", "<", "B"}), "en_US.UTF-8"),
        in_locale(no("letters_first_reversed", {"B", "<", "a"}), "en_US.UTF-8"),
        in_locale(yes("letters_first_after", {"B", ">", "a"}), "en_US.UTF-8"),
        in_locale(yes("lower_before_upper", {"a", "<", "A"}), "en_US.UTF-8"),
        in_locale(no("upper_not_before_lower", {"A", "<", "a"}), "en_US.UTF-8"),
        in_locale(yes("accent_before_f", {"\xc3\xa9", "<", "f"}),
                  "en_US.UTF-8"),
        in_locale(yes("accent_after_e", {"\xc3\xa9", ">", "e"}), "en_US.UTF-8"),
        in_locale(no("equal_not_before", {"abc", "<", "abc"}), "en_US.UTF-8"),
        in_locale(no("equal_not_after", {"abc", ">", "abc"}), "en_US.UTF-8"),
        in_locale(yes("in_expression", {"a", "<", "B", "-a", "B", ">", "a"}),
                  "en_US.UTF-8")),
    row_name);

// Two private-use characters that the locale gives no order: different
// bytes, equal in collation. Where the locale does order them, there is
// nothing to see.
TEST(Collation, DifferentTextsThatCollateEqual) {
  // The UTF-8 forms of U+E000 and U+E001, which differ in their last byte only.
  const std::string left = "\xee\x80\x80", right = "\xee\x80\x81";
  // The C library consults LOCPATH when it loads a locale, so this must precede setlocale.
  setenv("LOCPATH", test_locpath().c_str(), 1);
  ASSERT_NE(setlocale(LC_COLLATE, "en_US.UTF-8"), nullptr);
  const int order = strcoll(left.c_str(), right.c_str());
  // Put back before the skip below, which returns from the test at once and would otherwise leave
  // this process collating in en_US.UTF-8 for later tests.
  setlocale(LC_COLLATE, "C");
  if (order != 0)
    GTEST_SKIP() << "the locale orders the two characters";
  // With strcoll giving 0, neither "<" nor ">" may hold, yet "=" must fail and "!=" must hold
  // because those two go by bytes. An "=" built on collation would turn the first two rows around.
  for (const Row &row :
       {no("equal", {left, "=", right}), yes("unequal", {left, "!=", right}),
        no("before", {left, "<", right}), no("after", {left, ">", right})}) {
    // The elements of a braced list are const, so the locale is set on a copy. It must be the
    // locale that strcoll was asked about above, or the expectations would not apply.
    Row here = row;
    here.locales = {"en_US.UTF-8"};
    check_row(here);
  }
}

// "abc" and "xyz" are both three bytes long, so "left_form_not_lengths" would come out true if
// lengths were compared. In "right_form_then_more" the first four words are one term; the cursor
// must then stand on "-a", or "y" would not be read as the next term. The file operators refuse
// "-l" on either side, and "same_file_existing" shows that this does not hinge on a missing file.
// "older_after_true_or" expects the error although "x" has already made the disjunction true,
// because later terms are still evaluated.
INSTANTIATE_TEST_SUITE_P(
    LengthForms, Strings,
    testing::Values(
        // Under a length form the string operators compare the words.
        yes("left_form_compares_words", {"-l", "abc", "=", "abc"}),
        no("left_form_not_lengths", {"-l", "abc", "=", "xyz"}),
        yes("left_form_order", {"-l", "abc", "<", "abd"}),
        // The right form: the words after "-l" are compared (our choice);
        // either way the cursor ends past them.
        yes("right_form_compares_words", {"x", "=", "-l", "x"}),
        no("right_form_not_lengths", {"abc", "=", "-l", "xyz"}),
        no("right_form_unequal", {"abc", "!=", "-l", "abc"}),
        yes("right_form_then_more", {"x", "=", "-l", "x", "-a", "y"}),
        fails("same_file_right", {"a", "-ef", "-l", "b"},
              "-ef does not accept -l", {}),
        fails("same_file_left", {"-l", "a", "-ef", "b"},
              "-ef does not accept -l", {}),
        fails("same_file_both", {"-l", "a", "-ef", "-l", "b"},
              "-ef does not accept -l", {}),
        fails("same_file_existing", {"-l", "/dev/null", "-ef", "/dev/null"},
              "-ef does not accept -l", {}),
        fails("newer_right", {"a", "-nt", "-l", "b"}, "-nt does not accept -l",
              {}),
        fails("older_left", {"-l", "a", "-ot", "b"}, "-ot does not accept -l",
              {}),
        fails("newer_both", {"-l", "a", "-nt", "-l", "b"},
              "-nt does not accept -l", {}),
        fails("older_after_true_or", {"x", "-o", "a", "-ot", "-l", "b"},
              "-ot does not accept -l", {}),
        // Three words: "-l" is an ordinary right operand, a missing file.
        no("same_file_three_words", {"/dev/null", "-ef", "-l"})),
    row_name);

// Kept apart from Strings because its parameter is a FileRow and its check also needs the fixture
// member inherited from FileRows.
class Files : public FileRows {};

TEST_P(Files, Outcome) {
  check_file_row(GetParam(), fixture);
}

// Builds a three-word comparison that must be true. The operator stands between the operands, so
// swapping left and right reverses the meaning of "-nt" and "-ot".
FileRow holds(std::string name, std::string left, const char *op,
              std::string right) {
  return {yes(std::move(name), {std::move(left), op, std::move(right)})};
}
// The comparison must be false, status 1; this is not the syntax error that fails expects. A
// missing file therefore belongs here, as it makes a comparison false without a diagnostic.
FileRow fails_to_hold(std::string name, std::string left, const char *op,
                      std::string right) {
  return {no(std::move(name), {std::move(left), op, std::move(right)})};
}

// Identity belongs to the file and not to its path or content: hard links, symbolic links and
// "dir/." all match their target. Links are tried on both sides, so following only one operand
// would show. A path that cannot be examined has no identity, so a missing or dangling name does
// not even equal itself.
INSTANTIATE_TEST_SUITE_P(
    SameFile, Files,
    testing::Values(
        holds("itself", "$D/reg", "-ef", "$D/reg"),
        holds("hard_link", "$D/hard_reg", "-ef", "$D/reg"),
        holds("symbolic_link", "$D/link_reg", "-ef", "$D/reg"),
        holds("symbolic_link_right", "$D/reg", "-ef", "$D/link_reg"),
        holds("directory_dot", "$D/dir", "-ef", "$D/dir/."),
        holds("device", "/dev/null", "-ef", "/dev/null"),
        fails_to_hold("other_file", "$D/reg", "-ef", "$D/one"),
        fails_to_hold("other_file_same_size", "$D/empty", "-ef", "$D/exec"),
        fails_to_hold("missing_twice", "$D/missing", "-ef", "$D/missing"),
        fails_to_hold("missing_right", "$D/reg", "-ef", "$D/missing"),
        fails_to_hold("missing_left", "$D/missing", "-ef", "$D/reg"),
        fails_to_hold("dangling_twice", "$D/dangling", "-ef", "$D/dangling"),
        fails_to_hold("link_and_other", "$D/link_dir", "-ef", "$D/reg")),
    file_row_name);

// Both orders are strict, so a file is neither newer nor older than itself, and a link followed to
// its target ties with it. A later second must win even with a smaller nanosecond part:
// compare_timestamps gives 2 - 1 = 1, still positive. One missing file counts as older than an
// existing one, while two missing files are unordered. Treating a missing file as time zero would
// make it tie with the epoch file and break both epoch rows that involve it.
INSTANTIATE_TEST_SUITE_P(
    Age, Files,
    testing::Values(
        holds("ns_newer", "$D/late_ns", "-nt", "$D/early_ns"),
        fails_to_hold("ns_not_newer", "$D/early_ns", "-nt", "$D/late_ns"),
        holds("ns_older", "$D/early_ns", "-ot", "$D/late_ns"),
        fails_to_hold("ns_not_older", "$D/late_ns", "-ot", "$D/early_ns"),
        // The seconds decide before the nanoseconds.
        holds("second_newer", "$D/modified_next_second", "-nt", "$D/same_time"),
        holds("second_older", "$D/read_next_second", "-ot",
              "$D/modified_next_second"),
        fails_to_hold("self_not_newer", "$D/reg", "-nt", "$D/reg"),
        fails_to_hold("self_not_older", "$D/reg", "-ot", "$D/reg"),
        fails_to_hold("link_not_newer_than_target", "$D/link_reg", "-nt",
                      "$D/reg"),
        holds("existing_newer_than_missing", "$D/reg", "-nt", "$D/missing"),
        fails_to_hold("missing_not_newer", "$D/missing", "-nt", "$D/reg"),
        holds("missing_older", "$D/missing", "-ot", "$D/reg"),
        fails_to_hold("existing_not_older_than_missing", "$D/reg", "-ot",
                      "$D/missing"),
        fails_to_hold("missing_pair_not_newer", "$D/missing", "-nt",
                      "$D/dangling"),
        fails_to_hold("missing_pair_not_older", "$D/missing", "-ot",
                      "$D/dangling"),
        // A file of the epoch is still newer than one that cannot be
        // examined.
        holds("epoch_newer_than_missing", "$D/epoch", "-nt", "$D/missing"),
        holds("missing_older_than_epoch", "$D/missing", "-ot", "$D/epoch"),
        holds("epoch_older", "$D/epoch", "-ot", "$D/early_ns")),
    file_row_name);

} // namespace
