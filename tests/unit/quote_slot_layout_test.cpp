// The slot store on a 32-bit target: a slot is a 32-bit capacity and a
// 32-bit pointer, 8 bytes, so the store's growth is the one its byte sizes
// give there (at least 64 bytes, then by half), and the largest store is
// 268,435,455 slots. On a 64-bit target slots are 16 bytes; the cases that
// name the 32-bit figures do not apply there.
#include "quote_slots.h"
#include "stream_check.h"

#include <gtest/gtest.h>

#include <stddef.h>

namespace {

bool pointers_are_32_bit() {
  return sizeof(void *) == 4;
}

TEST(QuoteSlotLayout, CapacityThenPointerWithoutPadding) {
  EXPECT_EQ(offsetof(QuoteSlot, capacity), 0u);
  EXPECT_EQ(sizeof(QuoteSlot{}.capacity), 4u);
  EXPECT_EQ(sizeof(QuoteSlot), 2 * sizeof(void *));
  if (pointers_are_32_bit()) {
    EXPECT_EQ(offsetof(QuoteSlot, storage), 4u);
    EXPECT_EQ(sizeof(QuoteSlot), 8u);
  }
}

TEST(QuoteSlotLayout, GrowthOnA32BitTarget) {
  if (!pointers_are_32_bit())
    GTEST_SKIP() << "slots are " << sizeof(QuoteSlot) << " bytes here";
  ASSERT_EQ(slot_count, 1) << "the store grew before this case";
  // Each request is for the first slot past the end, so each grows the
  // store by its own rule once.
  for (int expected : {8, 12, 18, 27}) {
    quote_operand_n(slot_count, "x", &operand_quoting);
    EXPECT_EQ(slot_count, expected);
  }
}

// 268,435,456 slots would take 2^31 bytes, one more than a signed 32-bit
// size holds: the request ends the process before any allocation.
TEST(QuoteSlotLayoutDeathTest, SlotPastTheLargestStoreOnA32BitTarget) {
  if (!pointers_are_32_bit())
    GTEST_SKIP() << "slots are " << sizeof(QuoteSlot) << " bytes here";
  EXPECT_EXIT(
      {
        failure_exit_code = 2;
        quote_operand_n(268435455, "x", &operand_quoting);
      },
      testing::ExitedWithCode(2), "memory exhausted");
}

} // namespace
