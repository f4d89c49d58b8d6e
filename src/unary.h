// The unary operators: file type, permissions, ownership, size, times,
// terminals and string emptiness.
#pragma once

// The operator at arg_pos and its operand; consumes both words.
int evaluate_unary();
