// Integer operands: decimal texts of any length, never converted to
// machine integers for a comparison.
#pragma once

// Room for the longest unsigned 64-bit number and its NUL.
enum { LENGTH_TEXT_SIZE = 21 };

// The integer text inside word: past leading white space and a "+", at a
// "-". Fails with "invalid integer %s" when word is no integer.
const char *parse_integer_operand(const char *word);

// The decimal byte length of word, written into buffer; returns its first
// digit.
char *length_operand_text(const char *word, char buffer[LENGTH_TEXT_SIZE]);

// Negative, zero or positive as the integer left is less than, equal to or
// greater than right. Every zero equals every other, whatever its sign.
int compare_decimal_strings(const char *left, const char *right);
