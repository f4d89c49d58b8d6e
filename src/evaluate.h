// The evaluator's entry points: the argument-count rules and the general
// grammar. Each starts on the word at arg_pos, returns a truth value (0 or
// 1) and leaves arg_pos on the first word it did not consume.
#pragma once

// The nargs words from arg_pos, read by the rules for one to four words or
// else by the general grammar.
int evaluate_by_count(int nargs);

// A disjunction of conjunctions of terms, up to the first word after a term
// that is neither "-a" nor "-o".
int evaluate_expression();
