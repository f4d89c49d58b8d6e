#include "binary.h"
#include "cursor.h"
#include "evaluate.h"
#include "messages.h"
#include "quote_slots.h"
#include "unary.h"

#include <assert.h>

static int evaluate_two() {
  const char *w1 = arg_vector[arg_pos];
  if (word_is(w1, "!")) {
    const int value = arg_vector[arg_pos + 1][0] == '\0';
    arg_pos += 2;
    return value;
  }
  if (looks_like_unary(w1))
    return evaluate_unary();
  fail_missing_argument();
}

static int evaluate_three() {
  const char *w1 = arg_vector[arg_pos];
  const char *w2 = arg_vector[arg_pos + 1];
  const char *w3 = arg_vector[arg_pos + 2];

  // A binary operator in the middle wins over every other reading.
  const BinaryOpKind kind = lookup_binary_operator(w2);
  if (kind != NO_BINARY_OP)
    return evaluate_binary(false, kind);
  if (word_is(w1, "!")) {
    advance_cursor_checked();
    return !evaluate_two();
  }
  if (word_is(w1, "(") && word_is(w3, ")")) {
    const int value = w2[0] != '\0';
    arg_pos += 3;
    return value;
  }
  if (word_is(w2, "-a") || word_is(w2, "-o")) {
    require_word();
    return evaluate_expression();
  }
  // TRANSLATORS: %s is the middle one of three words, in quotation marks;
  // it stands where an operator such as = or -eq was due.
  syntax_fail(_("%s: binary operator expected"), quote_operand(w2));
}

static int evaluate_four() {
  const char *w1 = arg_vector[arg_pos];
  const char *w4 = arg_vector[arg_pos + 3];

  // "!" negates the whole three-word expression after it, unlike the
  // general grammar, where it binds to the next term alone.
  if (word_is(w1, "!")) {
    advance_cursor_checked();
    return !evaluate_three();
  }
  if (word_is(w1, "(") && word_is(w4, ")")) {
    advance_cursor();
    const int value = evaluate_two();
    advance_cursor();
    return value;
  }
  require_word();
  return evaluate_expression();
}

int evaluate_by_count(int nargs) {
  assert(0 < nargs);
  switch (nargs) {
  case 1: {
    const int value = arg_vector[arg_pos][0] != '\0';
    advance_cursor();
    return value;
  }
  case 2:
    return evaluate_two();
  case 3:
    return evaluate_three();
  case 4:
    return evaluate_four();
  default:
    require_word();
    return evaluate_expression();
  }
}
