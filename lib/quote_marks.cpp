#include "quote_marks.h"

#include "invariant.h"
#include "message_lookup.h"
#include "quote_styles.h"

#include <locale.h>
#include <string.h>

// The typographic marks as UTF-8 bytes, whatever the locale's encoding:
// they are used only when the locale decodes these very bytes as U+2018.
static const char left_single_mark[] = "\xe2\x80\x98";
static const char right_single_mark[] = "\xe2\x80\x99";

const char *pick_quote_mark(const char *msgid, int style) {
  const char *translation = message_text("oxbase", msgid);
  if (translation != msgid)
    return translation;

  mbstate_t state{};
  char32_t c = 0;
  if (decode_char32(&c, left_single_mark, 3, &state) == 3 && c == 0x2018)
    return msgid[0] == '\'' ? right_single_mark : left_single_mark;

  return style == QS_MESSAGE_MARKS_DQ ? "\"" : "'";
}

size_t decode_char32(char32_t *out, const char *text, size_t length,
                     mbstate_t *state) {
  if (!text) {
    out = nullptr;
    text = "";
    length = 1;
  }
  const size_t r = mbrtoc32(out, text, length, state);
  // A 32-bit decoder never owes a second character.
  invariant(r != static_cast<size_t>(-3));
  if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
    if (length == 0 || ctype_locale_is_not_c())
      return r;
    if (out)
      *out = static_cast<unsigned char>(text[0]);
    return 1;
  }
  if (!mbsinit(state))
    memset(state, 0, sizeof *state);
  return r;
}

int ctype_locale_is_not_c() {
  const char *name = setlocale(LC_CTYPE, nullptr);
  if (!name)
    return 0;
  // A name this long is no locale name we can trust to compare.
  if (strnlen(name, 257) >= 257)
    return 0;
  return strcmp(name, "C") != 0 && strcmp(name, "POSIX") != 0;
}
