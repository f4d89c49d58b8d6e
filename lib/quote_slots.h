// Quoted forms of words for diagnostics, kept in numbered result slots.
#pragma once

#include <stdint.h>

struct QuotingOptions {
  int32_t style_id;
  int32_t flag_bits;
  uint32_t escape_set[8];
  const char *open_mark;  // QS_CALLER_MARKS only
  const char *close_mark; // QS_CALLER_MARKS only
};

// The program's quoting: the locale's marks with backslash escapes.
extern const QuotingOptions operand_quoting;

struct QuoteSlot {
  uint32_t capacity;
  char *storage; // null while the slot is unused
};

// The slot store: slot_vector starts as a one-slot static array whose slot
// uses first_slot_buffer, and grows on the first request for a higher slot.
extern char first_slot_buffer[256];
extern QuoteSlot *slot_vector;
extern int32_t slot_count;

// The quoted form of text in slot 0 with operand_quoting.
char *quote_operand(const char *text);

// The quoted form of text in slot n (n >= 0), valid until slot n is used
// again. errno is left as it was. Exits through die_out_of_memory when
// memory cannot be had.
char *quote_operand_n(int n, const char *text, const QuotingOptions *options);
