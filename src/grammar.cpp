// The general grammar, from the weakest binding to the strongest; each
// production stands again above the code that carries it out.
//
//   expression  := conjunction { "-o" conjunction }
//   conjunction := term { "-a" term }
//   term        := { "!" } primary
//   primary     := "(" group ")"
//                | "-l" word BINARY word      (four or more words left)
//                | word BINARY word           (three or more words left)
//                | "-" letter word            (a unary operator)
//                | word                       (true when non-empty)
//   group       := the words up to the first ")" among the four after the
//                  group's first word, else all the words that remain,
//                  read by the argument-count rules (by_count.cpp)
//
// Every term is evaluated, even when the result is already settled, so
// that its syntax is checked all the same.
//
// A group that the count rules hand back as an expression is read by the
// same loop as the expression around it, which waits on a stack of open
// groups until the group's words end: no call nests, and the stack that
// any library call runs on stays as shallow as in a run without groups.

#include "binary.h"
#include "cursor.h"
#include "evaluate.h"
#include "grow_block.h"
#include "messages.h"
#include "quote_slots.h"
#include "unary.h"
#include "words.h"

#include <string.h>

// An expression that is being read, as truth values: the one at the cursor,
// and each one that waits on the stack until the group inside it, which
// the count rules read as an expression, has its value. Four bytes a
// level, since nesting is bounded only by the words.
struct OpenExpression {
  unsigned char disjunction; // of the conjunctions that have ended
  unsigned char conjunction; // of the terms of the current conjunction
  unsigned char parity;      // an odd number of "!" before the current term
  unsigned char negated;     // its value is to be negated when it ends: the
                             // group is "!" and three words
};

// The open groups, innermost last. The first levels need no allocation;
// deeper ones take a block that doubles, which is kept for the rest of the
// run.
static OpenExpression first_levels[64];
static OpenExpression *levels = first_levels;
static size_t level_room = sizeof first_levels / sizeof *first_levels;

static void push_level(size_t depth, const OpenExpression &group) {
  if (depth == level_room) {
    OpenExpression *grown = static_cast<OpenExpression *>(
        grow_block(levels == first_levels ? nullptr : levels,
                   2 * level_room * sizeof *levels));
    if (levels == first_levels)
      memcpy(grown, first_levels, sizeof first_levels);
    levels = grown;
    level_room *= 2;
  }
  levels[depth] = group;
}

// Whether the word at the cursor, if any, is exactly text.
template <size_t N> static bool next_word_is(const char (&text)[N]) {
  return arg_pos != arg_count && word_is(arg_vector[arg_pos], text);
}

// term := { "!" } primary
// The parity of the "!" before a term's primary.
static int negation_prefix() {
  int parity = 0;
  while (word_is(arg_vector[arg_pos], "!")) {
    advance_cursor_checked();
    parity ^= 1;
  }
  return parity;
}

// primary := "-l" word BINARY word | word BINARY word | "-" letter word
//          | word
// Every primary but a group. The binary readings come before the unary
// one, so "-f = x" compares the word "-f" with "x".
static int evaluate_primary() {
  const char *word = arg_vector[arg_pos];
  const int remaining = arg_count - arg_pos;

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

// group := the words up to the first ")" among the four after the group's
//          first word, else all the words that remain
// Past the "(", the group's words counted and read by the count rules.
static CountReading open_group() {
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
  return read_by_count(count);
}

// A group's words have been read, and no ")" follows.
[[noreturn]] static void fail_unclosed_group() {
  if (arg_pos == arg_count)
    // TRANSLATORS: %s is a closing parenthesis in quotation marks. Keep
    // the %s as it is; %1$s is not accepted.
    syntax_fail(_("%s expected"), quote_operand(")"));
  // TRANSLATORS: the first %s is a closing parenthesis, the second the
  // word found in its place, both in quotation marks. Keep both %s in
  // this order; %1$s and %2$s are not accepted.
  syntax_fail(_("%s expected, found %s"),
              quote_operand_n(0, ")", &operand_quoting),
              quote_operand_n(1, arg_vector[arg_pos], &operand_quoting));
}

// primary := "(" group ")"
// The ")" after a group whose words have been read.
static inline void close_group() {
  if (!next_word_is(")"))
    fail_unclosed_group();
  advance_cursor();
}

// conjunction := term { "-a" term }
// expression  := conjunction { "-o" conjunction }
// Ends a term of the given value: the value, after the term's "!", goes
// into the conjunction, and a conjunction that is not followed by "-a"
// into the disjunction. Reads past the "-a" or "-o" that follows, and
// returns whether it did, that is whether another term is to be read.
static bool end_term(OpenExpression *expression, int value) {
  expression->conjunction &= value ^ expression->parity;
  if (next_word_is("-a")) {
    advance_cursor_checked();
    return true;
  }
  expression->disjunction |= expression->conjunction;
  if (next_word_is("-o")) {
    advance_cursor_checked();
    expression->conjunction = 1;
    return true;
  }
  return false;
}

// expression := conjunction { "-o" conjunction }
// A term, then the step after it, until the expression ends. A group that
// is an expression of its own opens and closes within the same loop: the
// expression around it waits on the stack.
int evaluate_expression() {
  require_word();
  OpenExpression expression = {0, 1, 0, 0};
  size_t depth = 0;
  for (;;) {
    expression.parity = negation_prefix();
    int value;
    if (word_is(arg_vector[arg_pos], "(")) {
      const CountReading reading = open_group();
      if (reading >= READ_EXPRESSION) {
        push_level(depth++, expression);
        expression = {0, 1, 0, reading == READ_NEGATED_EXPRESSION};
        continue;
      }
      close_group();
      value = reading;
    } else {
      value = evaluate_primary();
    }

    // Where an expression ends, so may the group it was, whose value is
    // then a term of the expression around it.
    while (!end_term(&expression, value)) {
      value = expression.disjunction ^ expression.negated;
      if (depth == 0)
        return value;
      expression = levels[--depth];
      close_group();
    }
  }
}

// The count rules settle what they can; where they read an expression,
// the grammar goes on.
int evaluate_by_count(int nargs) {
  const CountReading reading = read_by_count(nargs);
  if (reading < READ_EXPRESSION)
    return reading;
  return evaluate_expression() ^ (reading == READ_NEGATED_EXPRESSION);
}
