// The general grammar, from the weakest binding to the strongest:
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
// same loop as the expression around it: what that expression had reached
// is kept on a stack of open groups until the group's words end, so that
// no call nests and the stack that any library call runs on stays as
// shallow as in a run without groups.

#include "binary.h"
#include "cursor.h"
#include "evaluate.h"
#include "grow_block.h"
#include "messages.h"
#include "quote_slots.h"
#include "unary.h"
#include "words.h"

#include <string.h>

// What the expression around an open group had reached, as truth values.
struct OpenGroup {
  unsigned char disjunction; // its disjunction so far
  unsigned char conjunction; // the conjunction that the group is a term of
  unsigned char parity;      // an odd number of "!" before the group
  unsigned char negated;     // the count rules negate that expression
};

// The open groups, innermost last. The first levels need no allocation;
// deeper ones take a block that doubles, which is kept for the rest of the
// run.
static OpenGroup first_levels[64];
static OpenGroup *levels = first_levels;
static size_t level_room = sizeof first_levels / sizeof *first_levels;

static void push_level(size_t depth, OpenGroup group) {
  if (depth == level_room) {
    OpenGroup *grown = static_cast<OpenGroup *>(
        grow_block(levels == first_levels ? nullptr : levels,
                   2 * level_room * sizeof *levels));
    if (levels == first_levels)
      memcpy(grown, first_levels, sizeof first_levels);
    levels = grown;
    level_room *= 2;
  }
  levels[depth] = group;
}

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

// The ")" after a group whose words have been read.
[[noreturn]] static void fail_unclosed_group() {
  if (arg_pos == arg_count)
    // TRANSLATORS: %s is a closing parenthesis in quotation marks.
    syntax_fail(_("%s expected"), quote_operand(")"));
  // TRANSLATORS: the first %s is a closing parenthesis, the second the
  // word found in its place, both in quotation marks.
  syntax_fail(_("%s expected, found %s"),
              quote_operand_n(0, ")", &operand_quoting),
              quote_operand_n(1, arg_vector[arg_pos], &operand_quoting));
}

static inline void close_group() {
  if (arg_pos == arg_count || !word_is(arg_vector[arg_pos], ")"))
    fail_unclosed_group();
  advance_cursor();
}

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

// Whether the word at the cursor, if any, is exactly text.
template <size_t N> static bool next_word_is(const char (&text)[N]) {
  return arg_pos != arg_count && word_is(arg_vector[arg_pos], text);
}

int evaluate_expression() {
  size_t depth = 0;
  int disjunction = 0, conjunction = 1, parity, negated = 0;
  require_word();
  for (;;) {
    // A term: its "!" prefix, then its primary.
    parity = 0;
    while (word_is(arg_vector[arg_pos], "!")) {
      advance_cursor_checked();
      parity ^= 1;
    }
    int value;
    if (word_is(arg_vector[arg_pos], "(")) {
      const CountReading reading = open_group();
      if (reading >= READ_EXPRESSION) {
        // The group's expression begins; this one waits for its value.
        push_level(depth++, {static_cast<unsigned char>(disjunction),
                             static_cast<unsigned char>(conjunction),
                             static_cast<unsigned char>(parity),
                             static_cast<unsigned char>(negated)});
        disjunction = 0;
        conjunction = 1;
        negated = reading == READ_NEGATED_EXPRESSION;
        continue;
      }
      close_group();
      value = reading;
    } else {
      value = evaluate_primary();
    }

    // After a term: the next one, or the end of this expression, which
    // may be the end of the group's words that a term of the expression
    // around it waits for.
    for (;;) {
      conjunction &= value ^ parity;
      if (next_word_is("-a")) {
        advance_cursor_checked();
        break;
      }
      disjunction |= conjunction;
      if (next_word_is("-o")) {
        advance_cursor_checked();
        conjunction = 1;
        break;
      }
      value = disjunction ^ negated;
      if (depth == 0)
        return value;
      const OpenGroup &outer = levels[--depth];
      disjunction = outer.disjunction;
      conjunction = outer.conjunction;
      parity = outer.parity;
      negated = outer.negated;
      close_group();
    }
  }
}
