// The binary operators: string equality and collation order, integer
// comparisons with the "-l" length forms, file identity and age.
#pragma once

// The numbering is fixed, each family a contiguous range, and the asserts
// below hold it. Nothing in cond computes with the numbers: a word is
// looked up by its bytes and every switch names each kind, so a kind may
// be added without a range to widen.
enum BinaryOpKind : int {
  NO_BINARY_OP = -1,
  STR_EQUAL = 0,    // "=" and "=="
  STR_AFTER = 1,    // ">"
  STR_BEFORE = 2,   // "<"
  STR_UNEQUAL = 3,  // "!="
  INT_EQUAL = 4,    // "-eq"
  INT_AT_LEAST = 5, // "-ge"
  INT_ABOVE = 6,    // "-gt"
  INT_AT_MOST = 7,  // "-le"
  INT_BELOW = 8,    // "-lt"
  INT_UNEQUAL = 9,  // "-ne"
  FILE_SAME = 10,   // "-ef"
  FILE_NEWER = 11,  // "-nt"
  FILE_OLDER = 12,  // "-ot"
};
static_assert(NO_BINARY_OP == -1);
static_assert(STR_EQUAL == 0 && STR_AFTER == 1 && STR_BEFORE == 2 &&
              STR_UNEQUAL == 3);
static_assert(INT_EQUAL == 4 && INT_AT_LEAST == 5 && INT_ABOVE == 6 &&
              INT_AT_MOST == 7 && INT_BELOW == 8 && INT_UNEQUAL == 9);
static_assert(FILE_SAME == 10 && FILE_NEWER == 11 && FILE_OLDER == 12);

// The kind of an operator word, matched whole and case-sensitively.
BinaryOpKind lookup_binary_operator(const char *word);

// The form at arg_pos: "X OP Y", or "-l X OP Y" when left_is_length, and in
// either case "-l Y" in place of Y when four words remain. The callers
// guarantee that X, OP and the word after OP exist.
int evaluate_binary(bool left_is_length, BinaryOpKind kind);
