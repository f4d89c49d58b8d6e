#include "message_lookup.h"

#include "locale_on_demand.h"

#include <libintl.h>
#include <locale.h>
#include <string.h>

static size_t question_marks(const char *text) {
  size_t n = 0;
  for (; (text = strchr(text, '?')); ++text)
    ++n;
  return n;
}

// The C library converts a translation into the locale's encoding and puts
// a question mark for each character that the encoding lacks. Such a
// translation has lost what it says: the message id is kept instead, also
// for a quotation mark, so that a word is never shown between the marks
// that stand for lost characters.
const char *message_text(const char *domain, const char *msgid) {
  need_messages();
  const char *translation = dcgettext(domain, msgid, LC_MESSAGES);
  if (translation != msgid &&
      question_marks(translation) > question_marks(msgid))
    return msgid;
  return translation;
}

// The next conversion at or after p, "%%" not counting: its text from the
// "%" up to and including the conversion character, which is missing at
// the end of the format. Returns null when there is none.
static const char *next_conversion(const char *p, size_t *length) {
  for (;;) {
    p = strchr(p, '%');
    if (!p)
      return nullptr;
    if (p[1] != '%')
      break;
    p += 2;
  }
  // po/check-catalogue takes the same set, as tests/po/same-flags checks.
  size_t n = 1 + strspn(p + 1, "0123456789$#'+- .*hlLqjztI");
  if (p[n] != '\0')
    ++n;
  *length = n;
  return p;
}

static bool same_conversions(const char *a, const char *b) {
  for (;;) {
    size_t a_length = 0, b_length = 0;
    a = next_conversion(a, &a_length);
    b = next_conversion(b, &b_length);
    if (!a || !b)
      return !a && !b;
    if (a_length != b_length || memcmp(a, b, a_length) != 0)
      return false;
    a += a_length;
    b += b_length;
  }
}

const char *message_format(const char *msgid) {
  const char *translation = message_text(nullptr, msgid);
  if (translation == msgid || same_conversions(translation, msgid))
    return translation;
  return msgid;
}
