// Integer operands as the oracle reads them: a sign and the digits without
// their leading zeros, so that comparing is comparing lengths and then
// texts.
#pragma once

#include <stddef.h>

#include <string>

struct Decimal {
  bool negative = false; // never set for zero
  std::string digits;    // no leading "0"; empty for zero
  // Where the command's integer text begins in the word: past the white
  // space before it and past a "+", at a "-".
  size_t text_start = 0;
};

// A valid operand: white space of the current locale, an optional sign,
// digits "0" to "9", white space, nothing else.
bool read_decimal(const std::string &word, Decimal &number);

Decimal length_decimal(size_t length);

// Negative, zero or positive as a is less than, equal to or above b.
int compare_decimals(const Decimal &a, const Decimal &b);

// The descriptor that "-t" checks, or -1 when the number is negative or
// beyond a signed 32-bit value, which no descriptor is.
int descriptor_number(const Decimal &number);
