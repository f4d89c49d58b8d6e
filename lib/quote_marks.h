// The quotation marks of the locale, and the locale probes behind them.
#pragma once

#include <stddef.h>
#include <uchar.h>
#include <wchar.h>

// The mark for msgid, the grave accent (opening) or the apostrophe
// (closing), in QS_MESSAGE_MARKS or QS_MESSAGE_MARKS_DQ: a translation in the
// "oxbase" domain if there is one, else the typographic marks where the locale
// can encode them, else ASCII.
const char *pick_quote_mark(const char *msgid, int style);

// mbrtoc32, except that in the "C" and "POSIX" locales every byte is a
// character of its own.
size_t decode_char32(char32_t *out, const char *text, size_t length,
                     mbstate_t *state);

// 1 when the LC_CTYPE locale is named and is neither "C" nor "POSIX".
int ctype_locale_is_not_c();
