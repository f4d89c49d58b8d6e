#include "binary.h"

#include "cursor.h"
#include "integers.h"
#include "invariant.h"
#include "locale_on_demand.h"
#include "messages.h"
#include "timestamps.h"
#include "words.h"

#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

// Called on nearly every word, so a word is told apart by its first byte
// and its length before any table is read.
BinaryOpKind lookup_binary_operator(const char *word) {
  switch (word[0]) {
  case '=':
    return word_is(word, "=") || word_is(word, "==") ? STR_EQUAL : NO_BINARY_OP;
  case '!':
    return word_is(word, "!=") ? STR_UNEQUAL : NO_BINARY_OP;
  case '>':
    return word_is(word, ">") ? STR_AFTER : NO_BINARY_OP;
  case '<':
    return word_is(word, "<") ? STR_BEFORE : NO_BINARY_OP;
  case '-':
    break;
  default:
    return NO_BINARY_OP;
  }

  // "-" and two letters.
  if (word[1] == '\0' || word[2] == '\0' || word[3] != '\0')
    return NO_BINARY_OP;
  static const struct {
    char letters[2];
    BinaryOpKind kind;
  } dashed[] = {
      {{'e', 'q'}, INT_EQUAL},  {{'n', 'e'}, INT_UNEQUAL},
      {{'l', 't'}, INT_BELOW},  {{'l', 'e'}, INT_AT_MOST},
      {{'g', 't'}, INT_ABOVE},  {{'g', 'e'}, INT_AT_LEAST},
      {{'o', 't'}, FILE_OLDER}, {{'n', 't'}, FILE_NEWER},
      {{'e', 'f'}, FILE_SAME},
  };
  for (const auto &entry : dashed)
    if (word[1] == entry.letters[0] && word[2] == entry.letters[1])
      return entry.kind;
  return NO_BINARY_OP;
}

// A file that cannot be examined is older than every file that can: real
// nanoseconds are never negative.
static struct timespec modification_time(const char *name) {
  struct stat st;
  if (stat(name, &st) != 0)
    return {INT64_MIN, -1};
  return st.st_mtim;
}

static int same_file(const char *left, const char *right) {
  struct stat a, b;
  if (stat(left, &a) != 0 || stat(right, &b) != 0)
    return 0;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static int compare_integers(bool left_is_length, const char *left,
                            bool right_is_length, const char *right) {
  char left_buffer[LENGTH_TEXT_SIZE];
  char right_buffer[LENGTH_TEXT_SIZE];
  // Left first, so that of two invalid operands the left one is reported.
  const char *a = left_is_length ? length_operand_text(left, left_buffer)
                                 : parse_integer_operand(left);
  const char *b = right_is_length ? length_operand_text(right, right_buffer)
                                  : parse_integer_operand(right);
  return compare_decimal_strings(a, b);
}

// Whether an integer kind holds for the order c of its two operands. The
// switches over the kinds name every kind, so that the compiler reports
// one that is forgotten.
static int integer_order_holds(BinaryOpKind kind, int c) {
  switch (kind) {
  case INT_EQUAL:
    return c == 0;
  case INT_AT_LEAST:
    return c >= 0;
  case INT_ABOVE:
    return c > 0;
  case INT_AT_MOST:
    return c <= 0;
  case INT_BELOW:
    return c < 0;
  case INT_UNEQUAL:
    return c != 0;
  case NO_BINARY_OP:
  case STR_EQUAL:
  case STR_AFTER:
  case STR_BEFORE:
  case STR_UNEQUAL:
  case FILE_SAME:
  case FILE_NEWER:
  case FILE_OLDER:
    break;
  }
  invariant_unreachable();
}

int evaluate_binary(bool left_is_length, BinaryOpKind kind) {
  // The left operand, and the words of the form: a "-l" before it, the
  // operand, the operator, a "-l" when four words remain, the operand.
  const int i = arg_pos + left_is_length;
  const bool right_is_length =
      i + 3 < arg_count && word_is(arg_vector[i + 2], "-l");
  // Past the whole form before any operand is examined.
  advance_cursor_by(left_is_length + 3 + right_is_length);

  const char *left = arg_vector[i];
  const char *op = arg_vector[i + 1];
  // Under the right length form the string kinds compare the words
  // themselves, as they do under the left one.
  const char *right = arg_vector[right_is_length ? i + 3 : i + 2];
  const bool any_length = left_is_length || right_is_length;

  switch (kind) {
  case STR_EQUAL:
  case STR_UNEQUAL:
    return (kind == STR_EQUAL) == (strcmp(left, right) == 0);
  case STR_AFTER:
    need_locale();
    return strcoll(left, right) > 0;
  case STR_BEFORE:
    need_locale();
    return strcoll(left, right) < 0;
  case INT_EQUAL:
  case INT_AT_LEAST:
  case INT_ABOVE:
  case INT_AT_MOST:
  case INT_BELOW:
  case INT_UNEQUAL:
    return integer_order_holds(
        kind, compare_integers(left_is_length, left, right_is_length, right));
  case FILE_SAME:
    if (any_length)
      // TRANSLATORS: -ef and -l are operator words; leave them as they are.
      syntax_fail("%s", message_text(nullptr, "-ef does not accept -l"));
    return same_file(left, right);
  case FILE_NEWER:
  case FILE_OLDER: {
    if (any_length)
      // TRANSLATORS: %s is the operator word -nt or -ot, without quotation
      // marks; -l is an operator word too. Keep the %s as it is; %1$s is
      // not accepted.
      syntax_fail(_("%s does not accept -l"), op);
    // Both files are examined, whatever the first one gave.
    const struct timespec a = modification_time(left);
    const struct timespec b = modification_time(right);
    const int order = compare_timestamps(a, b);
    return kind == FILE_NEWER ? order > 0 : order < 0;
  }
  case NO_BINARY_OP:
    break;
  }
  invariant_unreachable();
}
