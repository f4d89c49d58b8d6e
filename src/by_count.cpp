// The argument-count rules. Each rule reads its words where the count
// alone decides what they are, and hands the rest to the general grammar
// (grammar.cpp) as a reading, which the caller evaluates: so a group
// nested in a group never nests a call. A reading of an expression always
// starts on a word that exists, so the grammar's first check for a word
// cannot fail there.
//
//   count(n) := one | two | three | four    (n = 1 to 4)
//             | expression                  (n = 5 or more)

#include "binary.h"
#include "cursor.h"
#include "evaluate.h"
#include "invariant.h"
#include "messages.h"
#include "quote_slots.h"
#include "unary.h"
#include "words.h"

static CountReading truth(int value) {
  return value ? READ_TRUE : READ_FALSE;
}

static CountReading negated(CountReading reading) {
  return static_cast<CountReading>(reading ^ 1);
}

// two := "!" w2         (true when w2 is empty)
//      | "-" letter w2  (a unary operator)
static int evaluate_two() {
  const char *w1 = arg_vector[arg_pos];
  if (word_is(w1, "!")) {
    const int value = arg_vector[arg_pos + 1][0] == '\0';
    advance_cursor_by(2);
    return value;
  }
  if (looks_like_unary(w1))
    return evaluate_unary();
  fail_missing_argument();
}

// three := w1 BINARY w3        (a binary operator in the middle wins)
//        | "!" two
//        | "(" w2 ")"          (true when w2 is non-empty)
//        | w1 ("-a" | "-o") w3 (the general grammar)
// A reading, not a value, unlike two: the last form is left to the grammar.
static CountReading read_three() {
  const char *w1 = arg_vector[arg_pos];
  const char *w2 = arg_vector[arg_pos + 1];
  const char *w3 = arg_vector[arg_pos + 2];

  const BinaryOpKind kind = lookup_binary_operator(w2);
  if (kind != NO_BINARY_OP)
    return truth(evaluate_binary(false, kind));
  if (word_is(w1, "!")) {
    advance_cursor_checked();
    return truth(!evaluate_two());
  }
  if (word_is(w1, "(") && word_is(w3, ")")) {
    const int value = w2[0] != '\0';
    advance_cursor_by(3);
    return truth(value);
  }
  if (word_is(w2, "-a") || word_is(w2, "-o"))
    return READ_EXPRESSION;
  // TRANSLATORS: %s is the middle one of three words, in quotation marks;
  // it stands where an operator such as = or -eq was due. Keep the %s as
  // it is; %1$s is not accepted.
  syntax_fail(_("%s: binary operator expected"), quote_operand(w2));
}

// four := "!" three      (the whole of three negated, unlike the general
//                         grammar, where "!" binds to the next term alone)
//       | "(" two ")"
//       | expression
static CountReading read_four() {
  const char *w1 = arg_vector[arg_pos];
  const char *w4 = arg_vector[arg_pos + 3];

  if (word_is(w1, "!")) {
    advance_cursor_checked();
    return negated(read_three());
  }
  if (word_is(w1, "(") && word_is(w4, ")")) {
    advance_cursor();
    const int value = evaluate_two();
    advance_cursor();
    return truth(value);
  }
  return READ_EXPRESSION;
}

// one := w1 (true when w1 is non-empty)
static CountReading read_one() {
  const int value = arg_vector[arg_pos][0] != '\0';
  advance_cursor();
  return truth(value);
}

CountReading read_by_count(int nargs) {
  invariant(0 < nargs);
  switch (nargs) {
  case 1:
    return read_one();
  case 2:
    return truth(evaluate_two());
  case 3:
    return read_three();
  case 4:
    return read_four();
  default:
    return READ_EXPRESSION;
  }
}
