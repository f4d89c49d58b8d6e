#include "quote_slots.h"

#include "grow_block.h"
#include "invariant.h"
#include "quote_engine.h"
#include "stream_check.h"

#include <errno.h>
#include <stdlib.h>

const QuotingOptions operand_quoting = {
    QS_MESSAGE_MARKS, 0, {0, 0, 0, 0, 0, 0, 0, 0}, nullptr, nullptr};

// Slot 0 starts on a static buffer, so that the usual short word of a
// diagnostic needs no allocation at all.
char first_slot_buffer[256];
static QuoteSlot first_slot[1] = {
    {sizeof first_slot_buffer, first_slot_buffer}};
QuoteSlot *slot_vector = first_slot;
int32_t slot_count = 1;

// Counts and byte sizes stay within signed 32 bits on every target.
static const int32_t max_slot_count = INT32_MAX / int32_t{sizeof(QuoteSlot)};

static int32_t slot_bytes(int32_t count) {
  return count * int32_t{sizeof(QuoteSlot)};
}

static void grow_slots(int32_t n) {
  const int32_t a = slot_count;
  int32_t b;
  if (__builtin_add_overflow(a, a / 2, &b) || b > max_slot_count)
    b = max_slot_count;
  else if (slot_bytes(b) < 64)
    b = 64 / int32_t{sizeof(QuoteSlot)};
  if (b - a < n - a + 1) {
    if (n >= max_slot_count) // n + 1 slots would not fit
      die_out_of_memory();
    b = n + 1;
  }

  const bool first = slot_vector == first_slot;
  QuoteSlot *grown = static_cast<QuoteSlot *>(
      grow_block(first ? nullptr : slot_vector, slot_bytes(b)));
  if (first)
    grown[0] = first_slot[0];
  for (int32_t k = a; k < b; ++k)
    grown[k] = QuoteSlot{0, nullptr};
  slot_vector = grown;
  slot_count = b;
}

char *quote_operand_n(int n, const char *text, const QuotingOptions *options) {
  const int saved_errno = errno;
  invariant(n >= 0);
  if (n >= slot_count)
    grow_slots(n);

  QuoteSlot *slot = &slot_vector[n];
  const uint32_t length =
      quote_buffer(slot->storage, slot->capacity, text, options->style_id,
                   options->flag_bits, options->escape_set, options->open_mark,
                   options->close_mark);
  if (slot->capacity <= length) {
    if (length == UINT32_MAX)
      die_out_of_memory();
    slot->capacity = length + 1;
    // The old text is of no use, so the buffer is released first and a
    // new one taken, not resized.
    if (slot->storage != first_slot_buffer)
      free(slot->storage);
    slot->storage = static_cast<char *>(grow_block(nullptr, slot->capacity));
    quote_buffer(slot->storage, slot->capacity, text, options->style_id,
                 options->flag_bits, options->escape_set, options->open_mark,
                 options->close_mark);
  }

  errno = saved_errno;
  return slot->storage;
}

char *quote_operand(const char *text) {
  return quote_operand_n(0, text, &operand_quoting);
}
