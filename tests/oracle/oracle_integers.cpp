/*
 * Holds integers of any length as a sign and digit text, so reading and comparing them cannot
 * overflow. Operands and lengths both pass through drop_leading_zeros, whose normal form
 * compare_decimals and descriptor_number depend on.
 */
#include "oracle_integers.h"

#include <ctype.h>

namespace {

// isspace is undefined for negative values other than EOF, which a plain char can hold from byte
// 0x80 up.
bool is_blank(char c) {
  return isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void drop_leading_zeros(Decimal &number) {
  const size_t first = number.digits.find_first_not_of('0');
  number.digits.erase(0, first == std::string::npos ? number.digits.size()
                                                    : first);
  // "-0" ends with no digits and no sign, so it equals "0".
  if (number.digits.empty())
    number.negative = false;
}

} // namespace

bool read_decimal(const std::string &word, Decimal &number) {
  size_t p = 0;
  while (p < word.size() && is_blank(word[p]))
    ++p;
  number.negative = false;
  number.text_start = p;
  if (p < word.size() && (word[p] == '+' || word[p] == '-')) {
    number.negative = word[p] == '-';
    number.text_start += word[p] == '+';
    ++p;
  }
  const size_t first_digit = p;
  while (p < word.size() && is_digit(word[p]))
    ++p;
  // A lone sign or blank word fails here, with number already partly overwritten.
  if (p == first_digit)
    return false;
  number.digits = word.substr(first_digit, p - first_digit);
  while (p < word.size() && is_blank(word[p]))
    ++p;
  if (p != word.size())
    return false;
  drop_leading_zeros(number);
  return true;
}

Decimal length_decimal(size_t length) {
  Decimal number;
  number.digits = std::to_string(length);
  drop_leading_zeros(number);
  return number;
}

int compare_decimals(const Decimal &a, const Decimal &b) {
  if (a.negative != b.negative)
    return a.negative ? -1 : 1;
  int magnitude;
  if (a.digits.size() != b.digits.size())
    magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
  else
    magnitude = (a.digits > b.digits) - (a.digits < b.digits);
  // For -12 against -7 the magnitude is 1, so the result is -1.
  return a.negative ? -magnitude : magnitude;
}

int descriptor_number(const Decimal &number) {
  if (number.negative)
    return -1;
  const std::string largest = "2147483647";
  if (number.digits.size() > largest.size() ||
      (number.digits.size() == largest.size() && number.digits > largest))
    return -1;
  // stoi would throw on empty text or beyond int; both are excluded by now.
  return number.digits.empty() ? 0 : std::stoi(number.digits);
}
