#include "binary.h"
#include "cursor.h"
#include "deep_stack.h"
#include "evaluate.h"
#include "messages.h"
#include "quote_slots.h"
#include "unary.h"

// A group's words are counted up to the first ")" among the four words
// after its first word, else they are all the words that remain; the
// argument-count rules then read them like a command line of that length.
static int evaluate_group() {
  advance_cursor_checked();
  const int first = arg_pos;
  const int remaining = arg_count - first;
  int count = remaining;
  for (int k = 1; k <= 4 && k < remaining; ++k) {
    if (word_is(arg_vector[first + k], ")")) {
      count = k;
      break;
    }
  }

  const int value = evaluate_by_count_nested(count);
  if (arg_pos == arg_count)
    // TRANSLATORS: %s is a closing parenthesis in quotation marks.
    syntax_fail(_("%s expected"), quote_operand(")"));
  if (!word_is(arg_vector[arg_pos], ")"))
    // TRANSLATORS: the first %s is a closing parenthesis, the second the
    // word found in its place, both in quotation marks.
    syntax_fail(_("%s expected, found %s"),
                quote_operand_n(0, ")", &operand_quoting),
                quote_operand_n(1, arg_vector[arg_pos], &operand_quoting));
  advance_cursor();
  return value;
}

// The binary readings come before the unary one, so "-f = x" compares the
// word "-f" with "x".
static int evaluate_term() {
  const char *word = arg_vector[arg_pos];
  const int remaining = arg_count - arg_pos;

  if (word_is(word, "("))
    return evaluate_group();
  if (remaining >= 4 && word_is(word, "-l")) {
    const BinaryOpKind kind = lookup_binary_operator(arg_vector[arg_pos + 2]);
    if (kind != NO_BINARY_OP)
      return evaluate_binary(true, kind);
  }
  if (remaining >= 3) {
    const BinaryOpKind kind = lookup_binary_operator(arg_vector[arg_pos + 1]);
    if (kind != NO_BINARY_OP)
      return evaluate_binary(false, kind);
  }
  if (looks_like_unary(word))
    return evaluate_unary();
  advance_cursor();
  return word[0] != '\0';
}

// Every term is evaluated, even when the result is already settled, so
// that its syntax is checked all the same.
int evaluate_expression() {
  int disjunction = 0;
  require_word();
  for (;;) {
    int conjunction = 1;
    for (;;) {
      int parity = 0;
      while (word_is(arg_vector[arg_pos], "!")) {
        advance_cursor_checked();
        parity ^= 1;
      }
      conjunction &= evaluate_term() ^ parity;
      if (arg_pos == arg_count)
        return disjunction | conjunction;
      if (!word_is(arg_vector[arg_pos], "-a"))
        break;
      advance_cursor_checked();
    }
    disjunction |= conjunction;
    if (!word_is(arg_vector[arg_pos], "-o"))
      return disjunction;
    advance_cursor_checked();
  }
}
