// The stack that an evaluation needs. The evaluator recurses only through
// parenthesised groups, and each level consumes a word that is exactly "(",
// so the count of such words bounds the depth.
#pragma once

#include <stddef.h>

// The words that are exactly "(" among the count words from index first.
int count_group_openings(int first, int count);

// Stack bytes that hold an evaluation nesting at most levels groups deep,
// a diagnostic at the deepest point included. Saturates at SIZE_MAX.
size_t evaluation_stack_bytes(int levels);
