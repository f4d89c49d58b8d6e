#include "integers.h"

#include "cursor.h"
#include "locale_on_demand.h"
#include "messages.h"
#include "quote_slots.h"

#include <ctype.h>
#include <stdint.h>
#include <string.h>

// Only ASCII digits are digits, in every locale.
static bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// White space: that of the "C" locale, which every locale's includes, or
// the locale's own.
static bool is_blank(char c, bool in_locale) {
  if (in_locale)
    return isspace(static_cast<unsigned char>(c)) != 0;
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The start of the integer text in word, or null when word is none.
static const char *integer_text(const char *word, bool in_locale) {
  const char *p = word;
  while (is_blank(*p, in_locale))
    ++p;
  const char *start = p;
  const char *digits = (*p == '+' || *p == '-') ? p + 1 : p;

  const char *end = digits;
  while (is_digit(*end))
    ++end;
  while (end != digits && is_blank(*end, in_locale))
    ++end;
  if (end == digits || *end != '\0')
    return nullptr;
  return *start == '+' ? start + 1 : start;
}

// The locale can only add white space, and never a sign or a digit, so a
// word that is an integer with the "C" locale's white space is one with
// the same text in every locale; only a word that is not needs the
// locale's verdict.
const char *parse_integer_operand(const char *word) {
  const char *text = integer_text(word, false);
  if (text)
    return text;
  need_locale();
  text = integer_text(word, true);
  if (!text)
    // TRANSLATORS: %s is a word that is not an integer, in quotation
    // marks. Keep the %s as it is; %1$s is not accepted.
    syntax_fail(_("invalid integer %s"), quote_operand(word));
  return text;
}

char *length_operand_text(const char *word, char buffer[LENGTH_TEXT_SIZE]) {
  uint64_t n = strlen(word);
  char *p = buffer + LENGTH_TEXT_SIZE - 1;
  *p = '\0';
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return p;
}

static const char *skip_zeros(const char *p) {
  while (*p == '0')
    ++p;
  return p;
}

// Two digit runs without leading zeros: the longer is the greater, and runs
// of one length are ordered by their first differing digit.
static int compare_magnitudes(const char *x, const char *y) {
  while (*x == *y && is_digit(*x)) {
    ++x;
    ++y;
  }
  const char *x_end = x;
  const char *y_end = y;
  while (is_digit(*x_end) && is_digit(*y_end)) {
    ++x_end;
    ++y_end;
  }
  if (is_digit(*x_end))
    return 1;
  if (is_digit(*y_end))
    return -1;
  if (x == x_end)
    return 0;
  return *x < *y ? -1 : 1;
}

int compare_decimal_strings(const char *left, const char *right) {
  if (*left == '-') {
    const char *a = skip_zeros(left + 1);
    if (*right == '-')
      return compare_magnitudes(skip_zeros(right + 1), a);
    if (is_digit(*a))
      return -1;
    return is_digit(*skip_zeros(right)) ? -1 : 0;
  }
  if (*right == '-') {
    const char *b = skip_zeros(right + 1);
    if (is_digit(*b))
      return 1;
    return is_digit(*skip_zeros(left)) ? 1 : 0;
  }
  return compare_magnitudes(skip_zeros(left), skip_zeros(right));
}
