// Quoting of one text into a bounded buffer, in one of eleven styles.
#pragma once

#include "quote_styles.h"

#include <stdint.h>

// Writes at most size bytes of the quoted form of text into buffer, and a
// NUL after it when there is room. Returns the length of the whole quoted
// form, whatever size was. escape_set is a 256-bit set of byte values to
// precede with a backslash (or null); the marks are read in QS_CALLER_MARKS
// only. A style outside QS_VERBATIM to QS_CALLER_MARKS fails an assertion.
uint32_t quote_buffer(char *buffer, uint32_t size, const char *text,
                      int32_t style, int32_t flags, const uint32_t *escape_set,
                      const char *open_mark, const char *close_mark);
