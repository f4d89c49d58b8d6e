#include "quote_engine.h"

#include "invariant.h"
#include "locale_on_demand.h"
#include "quote_marks.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

namespace {

// The output position runs on past the buffer's size, so that the caller
// learns the full length; it is wider than the result so it cannot wrap.
struct Output {
  char *buffer;
  uint32_t size;
  uint64_t length;
};

void put(Output *out, char c) {
  if (out->length < out->size)
    out->buffer[out->length] = c;
  ++out->length;
}

void put_bytes(Output *out, const char *bytes, size_t count) {
  for (size_t k = 0; k < count; ++k)
    put(out, bytes[k]);
}

void put_string(Output *out, const char *text) {
  while (*text)
    put(out, *text++);
}

// Always three digits, so a digit that follows in the text stays itself.
void put_octal(Output *out, unsigned char byte) {
  put(out, '\\');
  put(out, static_cast<char>('0' + (byte >> 6)));
  put(out, static_cast<char>('0' + ((byte >> 3) & 7)));
  put(out, static_cast<char>('0' + (byte & 7)));
}

// The letter escapes of the bytes 0x07 to 0x0D.
bool is_letter_escaped(unsigned char c) {
  return c >= '\a' && c <= '\r';
}

void put_letter_escape(Output *out, unsigned char c) {
  put(out, '\\');
  put(out, "abtnvfr"[c - '\a']);
}

bool in_escape_set(const uint32_t *escape_set, unsigned char c) {
  return escape_set && ((escape_set[c / 32] >> (c % 32)) & 1);
}

// The text being scanned. Its length is measured only when a step needs
// it, so plain ASCII with a one-byte closing mark is read just once.
struct Scan {
  const char *text;
  size_t length; // SIZE_MAX until measured
  bool single_byte;
};

size_t text_length(Scan *scan) {
  if (scan->length == SIZE_MAX)
    scan->length = strlen(scan->text);
  return scan->length;
}

enum CharClass {
  CHAR_PRINTABLE,
  CHAR_UNPRINTABLE, // a character that the locale cannot show
  CHAR_INVALID,     // one byte that starts no character
  CHAR_INCOMPLETE,  // the text ends inside a character
};

// The locale's verdict on the character that starts at position i, and the
// number of bytes it spans.
CharClass classify(Scan *scan, size_t i, size_t *bytes) {
  const unsigned char c = scan->text[i];
  *bytes = 1;
  if (scan->single_byte)
    return isprint(c) ? CHAR_PRINTABLE : CHAR_UNPRINTABLE;

  const size_t length = text_length(scan);
  mbstate_t state{};
  char32_t wc = 0;
  const size_t r = decode_char32(&wc, scan->text + i, length - i, &state);
  if (r == static_cast<size_t>(-1))
    return CHAR_INVALID;
  if (r == static_cast<size_t>(-2)) {
    *bytes = length - i;
    return CHAR_INCOMPLETE;
  }
  *bytes = r;
  return iswprint(static_cast<wint_t>(wc)) ? CHAR_PRINTABLE : CHAR_UNPRINTABLE;
}

// Printable ASCII passes without asking the locale, except "@", which some
// single-byte encodings use for another character.
CharClass classify_fast(Scan *scan, size_t i, size_t *bytes) {
  const unsigned char c = scan->text[i];
  if (c >= 0x20 && c <= 0x7e && c != '@') {
    *bytes = 1;
    return CHAR_PRINTABLE;
  }
  return classify(scan, i, bytes);
}

void put_octal_bytes(Output *out, const char *bytes, size_t count) {
  for (size_t k = 0; k < count; ++k)
    put_octal(out, static_cast<unsigned char>(bytes[k]));
}

// ---- QS_C_STRING to QS_CALLER_MARKS: marks around backslash escapes ----

struct EscapeRules {
  const char *open_mark;
  const char *close_mark;
  size_t close_length;
  const uint32_t *escape_set;
  bool break_trigraphs;
  bool omit_marks; // leave the marks out while nothing needs an escape
};

bool starts_trigraph(const char *p) {
  return p[0] == '?' && p[1] == '?' && p[2] != '\0' &&
         strchr("!'()-/<=>", p[2]);
}

// Returns false, having written a useless prefix, when the marks were to be
// left out but a character needs them: the caller starts over with marks.
bool quote_escaped(Output *out, const char *text, const EscapeRules *rules) {
  Scan scan = {text, SIZE_MAX, MB_CUR_MAX == 1};
  const bool omit = rules->omit_marks;
  const size_t m = rules->close_length;
  if (!omit)
    put_string(out, rules->open_mark);

  size_t i = 0;
  while (text[i] != '\0') {
    bool closes = false;
    if (m == 1)
      closes = text[i] == rules->close_mark[0];
    else if (m > 1)
      closes = text[i] == rules->close_mark[0] && i + m <= text_length(&scan) &&
               memcmp(text + i, rules->close_mark, m) == 0;

    const unsigned char c = text[i];
    size_t bytes = 1;
    if (is_letter_escaped(c)) {
      if (omit)
        return false;
      put_letter_escape(out, c);
      ++i;
      continue;
    }
    if (c == '\\' && !omit) {
      put(out, '\\');
      put(out, '\\');
      ++i;
      continue;
    }
    if (rules->break_trigraphs && starts_trigraph(text + i)) {
      if (omit)
        return false;
      put_string(out, "?\"\"?");
      i += 2;
      continue;
    }
    if (c != '\\' && classify_fast(&scan, i, &bytes) != CHAR_PRINTABLE) {
      if (omit)
        return false;
      put_octal_bytes(out, text + i, bytes);
      i += bytes;
      continue;
    }

    // Written as itself: a closing mark, or a byte of the escape set, gets
    // one backslash in front.
    if (closes || (bytes == 1 && in_escape_set(rules->escape_set, c))) {
      if (omit)
        return false;
      put(out, '\\');
    }
    put_bytes(out, text + i, bytes);
    i += bytes;
  }

  if (!omit)
    put_string(out, rules->close_mark);
  return true;
}

void quote_with_escapes(Output *out, const char *text, int32_t style,
                        int32_t flags, const uint32_t *escape_set,
                        const char *open_mark, const char *close_mark) {
  EscapeRules rules = {"\"",       "\"",  0,
                       escape_set, false, (flags & QF_OMIT_MARKS) != 0};
  switch (style) {
  case QS_C_STRING_AS_NEEDED:
    rules.omit_marks = true;
    [[fallthrough]];
  case QS_C_STRING:
    rules.break_trigraphs = (flags & QF_BREAK_TRIGRAPHS) != 0;
    break;
  case QS_BACKSLASHES:
    rules.open_mark = rules.close_mark = "";
    rules.omit_marks = false;
    break;
  case QS_MESSAGE_MARKS:
  case QS_MESSAGE_MARKS_DQ:
    // TRANSLATORS: the opening quotation mark put before a quoted word in
    // every message, such as „ in German or « and a no-break space in
    // French; the grave accent is only the message id.
    rules.open_mark = pick_quote_mark("`", style);
    // TRANSLATORS: the closing quotation mark after a quoted word, such as
    // “ in German or a no-break space and » in French; the apostrophe is
    // only the message id.
    rules.close_mark = pick_quote_mark("'", style);
    break;
  default: // QS_CALLER_MARKS
    rules.open_mark = open_mark ? open_mark : "";
    rules.close_mark = close_mark ? close_mark : "";
    break;
  }
  rules.close_length = strlen(rules.close_mark);

  if (!quote_escaped(out, text, &rules)) {
    out->length = 0;
    rules.omit_marks = false;
    rules.escape_set = nullptr;
    quote_escaped(out, text, &rules);
  }
}

// ---- QS_SHELL_AS_NEEDED to QS_SHELL_QUOTED_ESC: for a POSIX shell ----

bool is_shell_special(unsigned char c) {
  return c != '\0' && strchr(" \t\n\r\\`!\"$&'()*;<=>?[^|", c);
}

// What may stand between double quotation marks with no further care.
bool is_double_quote_safe(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || (c != '\0' && strchr(" %+,-./:@]_", c));
}

// Whether the character at i must be escaped in the escaping shell styles.
CharClass shell_class(Scan *scan, size_t i, size_t *bytes) {
  const unsigned char c = scan->text[i];
  if (c < 0x80) {
    *bytes = 1;
    return c < 0x20 || c == 0x7f ? CHAR_UNPRINTABLE : CHAR_PRINTABLE;
  }
  return classify(scan, i, bytes);
}

void quote_for_shell(Output *out, const char *text, bool always, bool escapes) {
  Scan scan = {text, strlen(text), MB_CUR_MAX == 1};

  bool special = text[0] == '\0' || text[0] == '#' || text[0] == '~';
  bool has_apostrophe = false;
  bool needs_escape = false;
  bool double_quote_safe = true;
  for (size_t i = 0, bytes; text[i] != '\0'; i += bytes) {
    const unsigned char c = text[i];
    const bool printable = shell_class(&scan, i, &bytes) == CHAR_PRINTABLE;
    special |= is_shell_special(c);
    has_apostrophe |= c == '\'';
    needs_escape |= !printable;
    if (!printable || (c < 0x80 && c != '\'' && !is_double_quote_safe(c)))
      double_quote_safe = false;
  }

  if (!always && !special && !(escapes && needs_escape)) {
    put_bytes(out, text, scan.length);
    return;
  }
  if (has_apostrophe && double_quote_safe) {
    put(out, '"');
    put_bytes(out, text, scan.length);
    put(out, '"');
    return;
  }

  // Escapes live in $'...' segments spliced between apostrophe-quoted runs.
  bool in_segment = false;
  put(out, '\'');
  for (size_t i = 0, bytes; text[i] != '\0'; i += bytes) {
    const unsigned char c = text[i];
    const CharClass cls = shell_class(&scan, i, &bytes);
    if (escapes && cls != CHAR_PRINTABLE) {
      if (!in_segment)
        put_string(out, "'$'");
      in_segment = true;
      if (is_letter_escaped(c))
        put_letter_escape(out, c);
      else
        put_octal_bytes(out, text + i, bytes);
      continue;
    }
    if (in_segment)
      put_string(out, "''");
    in_segment = false;
    if (c == '\'')
      put_string(out, "'\\''");
    else
      put_bytes(out, text + i, bytes);
  }
  put(out, '\'');
}

} // namespace

uint32_t quote_buffer(char *buffer, uint32_t size, const char *text,
                      int32_t style, int32_t flags, const uint32_t *escape_set,
                      const char *open_mark, const char *close_mark) {
  invariant(style >= QS_VERBATIM && style <= QS_CALLER_MARKS);
  // Marks, character classes and decoding are the locale's.
  need_locale();

  Output out = {buffer, size, 0};
  switch (style) {
  case QS_VERBATIM:
    put_string(&out, text);
    break;
  case QS_SHELL_AS_NEEDED:
  case QS_SHELL_QUOTED:
  case QS_SHELL_AS_NEEDED_ESC:
  case QS_SHELL_QUOTED_ESC:
    quote_for_shell(&out, text,
                    style == QS_SHELL_QUOTED || style == QS_SHELL_QUOTED_ESC,
                    style >= QS_SHELL_AS_NEEDED_ESC);
    break;
  default:
    quote_with_escapes(&out, text, style, flags, escape_set, open_mark,
                       close_mark);
    break;
  }

  if (out.length < size)
    buffer[out.length] = '\0';
  // A length that does not fit saturates, so that the caller's "length + 1"
  // can see that no buffer will do.
  return out.length < UINT32_MAX ? static_cast<uint32_t>(out.length)
                                 : UINT32_MAX;
}
