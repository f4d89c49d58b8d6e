// The evaluator's entry points: the argument-count rules and the general
// grammar. Each starts on the word at arg_pos and leaves arg_pos on the
// first word it did not consume.
#pragma once

// What the argument-count rules make of their words: a truth value (0 or
// 1), or a general expression that starts at arg_pos, taken as it is or
// negated.
enum CountReading : int {
  READ_FALSE = 0,
  READ_TRUE = 1,
  READ_EXPRESSION = 2,
  READ_NEGATED_EXPRESSION = 3,
};
// What the code relies on: a truth reading is its value, negating any
// reading flips its lowest bit, and every expression reading compares
// above both truth readings.
static_assert(READ_FALSE == 0 && READ_TRUE == 1);
static_assert((READ_FALSE ^ 1) == READ_TRUE &&
              (READ_EXPRESSION ^ 1) == READ_NEGATED_EXPRESSION);
static_assert(READ_TRUE < READ_EXPRESSION &&
              READ_TRUE < READ_NEGATED_EXPRESSION);

// The reading of the nargs words from arg_pos by the rules for one to four
// words; five or more are always an expression. Evaluates what the rules
// settle themselves, and stops where the general grammar is to go on
// (by_count.cpp).
CountReading read_by_count(int nargs);

// The truth value of the nargs words from arg_pos: read_by_count, and the
// general grammar where it leaves off (grammar.cpp).
int evaluate_by_count(int nargs);

// A disjunction of conjunctions of terms, up to the first word after a term
// that is neither "-a" nor "-o"; returns its truth value. Groups, however
// deeply nested, are read in a loop, never by recursion, so the stack that
// an evaluation takes does not grow with its words.
int evaluate_expression();
