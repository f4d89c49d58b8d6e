// The quote slots: the static first buffer, the growth of the store and of
// the buffers, independent results, errno, and the out-of-memory exits.
//
// The slot store is process-wide and only grows, so every case runs in a
// forked child of a parent that never quotes: each starts from the initial
// store, whatever ran before. The child reports what it found wrong through
// note(); the parent expects no notes and a normal end.
#include "quote_slots.h"

#include "forked.h"
#include "quote_styles.h"
#include "stream_check.h"
#include "test_locales.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

void check(bool ok, const std::string &what) {
  if (!ok)
    note(what);
}

template <typename T>
void check_eq(const T &actual, const T &expected, const std::string &what) {
  if (!(actual == expected))
    note(what + ": " + std::to_string(actual) + ", expected " +
         std::to_string(expected));
}

void check_text(const char *actual, const std::string &expected,
                const std::string &what) {
  if (actual != expected)
    note(what + ": \"" + actual + "\", expected \"" + expected + "\"");
}

// The first growth fills 64 bytes: 8 slots of a 32-bit capacity and a
// 32-bit pointer on the 32-bit target, fewer where pointers are wider.
const int32_t first_growth = 64 / int32_t{sizeof(QuoteSlot)};

const char *const left_mark = "\u2018";
const char *const right_mark = "\u2019";

ChildResult in_fresh_store(const char *locale,
                           const std::function<void()> &body) {
  return run_forked([&] {
    prepare_test_locales();
    program_invocation_short_name = const_cast<char *>("prog");
    failure_exit_code = 2;
    if (!setlocale(LC_ALL, locale))
      note(std::string("no locale ") + locale);
    check(slot_vector[0].storage == first_slot_buffer && slot_count == 1,
          "the store is not in its initial state");
    body();
  });
}

void expect_clean(const ChildResult &r) {
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.notes, "");
  EXPECT_EQ(r.err, "");
}

TEST(QuoteSlots, ShortWordUsesTheStaticBuffer) {
  const struct {
    const char *locale;
    std::string expected;
  } cases[] = {
      {"C", "'abc'"},
      {"C.UTF-8", std::string(left_mark) + "abc" + right_mark},
      {"en_US.ISO-8859-1", "'abc'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    expect_clean(in_fresh_store(c.locale, [&] {
      const char *quoted = quote_operand("abc");
      check_text(quoted, c.expected, "quoted");
      check(quoted == first_slot_buffer, "not the static buffer");
      check_eq(slot_vector[0].capacity, uint32_t{256}, "capacity");
      check_eq(slot_count, int32_t{1}, "slot count");
    }));
  }
}

// Slot 0 keeps its static buffer of 256 bytes while the quoted form and its
// NUL fit, and moves to a heap buffer of exactly the size needed after.
TEST(QuoteSlots, StaticBufferBoundary) {
  const struct {
    const char *locale;
    size_t longest_fitting; // 256 bytes minus the marks and the NUL
    std::string open, close;
  } cases[] = {
      {"C", 253, "'", "'"},
      {"C.UTF-8", 249, left_mark, right_mark},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    expect_clean(in_fresh_store(c.locale, [&] {
      const std::string fits(c.longest_fitting, 'a');
      check_text(quote_operand(fits.c_str()), c.open + fits + c.close,
                 "longest fitting word");
      check(slot_vector[0].storage == first_slot_buffer,
            "the longest fitting word left the static buffer");

      const std::string too_long(c.longest_fitting + 1, 'b');
      const std::string quoted_long = c.open + too_long + c.close;
      const char *moved = quote_operand(too_long.c_str());
      check_text(moved, quoted_long, "one byte more");
      check(moved != first_slot_buffer, "one byte more stayed static");
      check_eq(slot_vector[0].capacity, uint32_t{257}, "heap capacity");

      // Later words use the heap buffer, and the static one is left as the
      // failed first attempt wrote it: cut at 256 bytes.
      check_text(quote_operand("x"), c.open + "x" + c.close, "short word");
      check(slot_vector[0].storage == moved, "the heap buffer was replaced");
      check_eq(slot_vector[0].capacity, uint32_t{257}, "capacity kept");
      check(memcmp(first_slot_buffer, quoted_long.data(), 256) == 0,
            "the static buffer was written again");
    }));
  }
}

TEST(QuoteSlots, FirstUseOfSlotOneGrowsTheStore) {
  expect_clean(in_fresh_store("C", [] {
    const char *zero = quote_operand("zero");
    const char *one = quote_operand_n(1, "x", &operand_quoting);
    check_text(one, "'x'", "slot 1");
    check_eq(slot_count, first_growth, "slot count");
    if (sizeof(QuoteSlot) == 8)
      check_eq(slot_count, int32_t{8}, "slot count on a 32-bit target");
    check(slot_vector[0].storage == first_slot_buffer &&
              zero == first_slot_buffer,
          "slot 0 lost its buffer");
    check_eq(slot_vector[0].capacity, uint32_t{256}, "slot 0 capacity");
    check_text(zero, "'zero'", "slot 0 after the growth");
    check(slot_vector[1].storage == one, "slot 1 storage");
    check_eq(slot_vector[1].capacity, uint32_t{4}, "slot 1 capacity");
    for (int32_t k = 2; k < slot_count; ++k) {
      check_eq(slot_vector[k].capacity, uint32_t{0},
               "capacity of unused slot " + std::to_string(k));
      check(slot_vector[k].storage == nullptr,
            "storage of unused slot " + std::to_string(k));
    }
  }));
}

TEST(QuoteSlots, GrowthSequence) {
  expect_clean(in_fresh_store("C", [] {
    quote_operand_n(1, "one", &operand_quoting);
    check_eq(slot_count, first_growth, "first growth");

    // Half as much again, when that reaches the slot; else just enough.
    const int32_t second_growth = first_growth + first_growth / 2;
    const struct {
      int n;
      int32_t count;
    } steps[] = {
        {first_growth + 1, second_growth},
        {30, 31}, // half as much again is not enough: jump to n + 1
        {31, 46},
        {45, 46}, // there already
        {46, 69},
        {69, 103},
    };
    for (const auto &step : steps) {
      const int32_t before = slot_count;
      const std::string text = std::to_string(step.n);
      check_text(quote_operand_n(step.n, text.c_str(), &operand_quoting),
                 "'" + text + "'", "slot " + text);
      check_eq(slot_count, step.count, "count after slot " + text);
      for (int32_t k = before; k < slot_count; ++k) {
        if (k != step.n &&
            (slot_vector[k].capacity != 0 || slot_vector[k].storage != nullptr))
          note("new slot " + std::to_string(k) + " is not empty");
      }
      check_text(slot_vector[1].storage, "'one'", "slot 1 after growing");
    }
  }));
}

// The first growth, when only slot 0 was used, reaches the slot asked for:
// it fills 64 bytes, or takes n + 1 slots where those are too few. Slot 4
// is past the 64 bytes where slots are 16 bytes wide.
TEST(QuoteSlots, FirstGrowthReachesTheSlot) {
  const struct {
    const char *name;
    int n;
  } cases[] = {
      {"last slot of the first growth", first_growth - 1},
      {"slot 4", 4},
      {"first slot past the first growth", first_growth},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expect_clean(in_fresh_store("C", [&] {
      quote_operand("zero");
      const std::string text = std::to_string(c.n);
      check_text(quote_operand_n(c.n, text.c_str(), &operand_quoting),
                 "'" + text + "'", "slot " + text);
      check_eq(slot_count, std::max(first_growth, int32_t(c.n + 1)),
               "slot count");
      check_text(slot_vector[0].storage, "'zero'", "slot 0");
      for (int32_t k = 1; k < slot_count; ++k) {
        if (k != c.n &&
            (slot_vector[k].capacity != 0 || slot_vector[k].storage != nullptr))
          note("slot " + std::to_string(k) + " is not empty");
      }
    }));
  }
}

TEST(QuoteSlots, FarSlotJumpsStraightToIt) {
  expect_clean(in_fresh_store("C", [] {
    quote_operand_n(100, "far", &operand_quoting);
    check_eq(slot_count, int32_t{101}, "slot count");
    check_text(slot_vector[100].storage, "'far'", "slot 100");
    check(slot_vector[0].storage == first_slot_buffer, "slot 0 moved");
  }));
}

TEST(QuoteSlots, BuffersGrowToTheResultAndAreReused) {
  expect_clean(in_fresh_store("C", [] {
    const char *first = quote_operand_n(1, "abc", &operand_quoting);
    check_eq(slot_vector[1].capacity, uint32_t{6}, "first capacity");
    const char *shorter = quote_operand_n(1, "ab", &operand_quoting);
    check(shorter == first, "a shorter result got a new buffer");
    check_text(shorter, "'ab'", "shorter result");
    check_eq(slot_vector[1].capacity, uint32_t{6}, "capacity after shorter");
    quote_operand_n(1, "abc", &operand_quoting); // fits exactly
    check_eq(slot_vector[1].capacity, uint32_t{6}, "capacity after equal");
    const char *longer = quote_operand_n(1, "abcd", &operand_quoting);
    check_text(longer, "'abcd'", "longer result");
    check_eq(slot_vector[1].capacity, uint32_t{7}, "capacity after longer");
  }));
}

TEST(QuoteSlots, TwoSlotsInOneMessage) {
  expect_clean(in_fresh_store("C", [] {
    const char *expected = quote_operand_n(0, ")", &operand_quoting);
    const char *found = quote_operand_n(1, "x y", &operand_quoting);
    char message[64];
    snprintf(message, sizeof message, "%s expected, found %s", expected, found);
    check_text(message, "')' expected, found 'x y'", "message");

    // The same slot again replaces the earlier result.
    const char *again = quote_operand_n(0, "(", &operand_quoting);
    check(again == expected, "slot 0 moved");
    check_text(expected, "'('", "slot 0 reused");
    check_text(found, "'x y'", "slot 1 after slot 0 was reused");
  }));
}

TEST(QuoteSlots, OptionsArePassedToTheEngine) {
  expect_clean(in_fresh_store("C", [] {
    QuotingOptions c_string = {QS_C_STRING, 0, {}, nullptr, nullptr};
    check_text(quote_operand_n(1, "a\"b", &c_string), "\"a\\\"b\"",
               "QS_C_STRING");

    QuotingOptions marks = {QS_CALLER_MARKS, 0, {}, "<", ">"};
    marks.escape_set['x' / 32] |= uint32_t{1} << ('x' % 32);
    check_text(quote_operand_n(2, "a>x", &marks), "<a\\>\\x>",
               "QS_CALLER_MARKS");

    QuotingOptions omit = {
        QS_MESSAGE_MARKS, QF_OMIT_MARKS, {}, nullptr, nullptr};
    check_text(quote_operand_n(0, "abc", &omit), "abc", "omitted marks");
  }));
}

TEST(QuoteSlots, ProgramOptions) {
  EXPECT_EQ(operand_quoting.style_id, QS_MESSAGE_MARKS);
  EXPECT_EQ(operand_quoting.flag_bits, 0);
  for (uint32_t word : operand_quoting.escape_set)
    EXPECT_EQ(word, 0u);
  EXPECT_EQ(operand_quoting.open_mark, nullptr);
  EXPECT_EQ(operand_quoting.close_mark, nullptr);
}

TEST(QuoteSlots, TranslatedMarks) {
  expect_clean(in_fresh_store("C", [] {
    check(use_test_catalogue(), "no German locale");
    check_text(quote_operand("a>>b"), "<<a\\>>b>>", "translated marks");
  }));
}

TEST(QuoteSlots, ErrnoIsKept) {
  expect_clean(in_fresh_store("C.UTF-8", [] {
    const std::string long_word(1000, 'w');
    const struct {
      const char *name;
      std::function<void()> call;
    } calls[] = {
        {"static buffer", [] { quote_operand("abc"); }},
        {"slot 0 moves to the heap", [&] { quote_operand(long_word.c_str()); }},
        // The decoder sets errno for a byte that starts no character.
        {"invalid bytes", [] { quote_operand("\x80(\xe2\x80"); }},
        {"the store grows", [] { quote_operand_n(40, "x", &operand_quoting); }},
        {"a slot buffer grows",
         [&] { quote_operand_n(40, long_word.c_str(), &operand_quoting); }},
    };
    for (const auto &c : calls) {
      for (int value : {EDOM, 0}) {
        errno = value;
        c.call();
        check_eq(errno, value, c.name);
      }
    }
  }));
}

// ---- Memory that cannot be had ----

// Whether memory was asked for before "memory exhausted": a failed
// allocation leaves errno at ENOMEM, a store that refuses the slot count
// first leaves it as it was. Noted at exit, which die_out_of_memory takes.
void note_failed_allocation_at_exit() {
  errno = 0;
  atexit([] {
    note(errno == ENOMEM ? "allocation failed" : "no allocation tried");
  });
}

const int32_t largest_store = INT32_MAX / int32_t{sizeof(QuoteSlot)};

TEST(QuoteSlotsOutOfMemory, SlotCountBeyondSigned32BitSizes) {
  for (int n : {INT32_MAX, largest_store}) {
    SCOPED_TRACE(n);
    const ChildResult r = in_fresh_store("C", [n] {
      note_failed_allocation_at_exit();
      quote_operand_n(n, "x", &operand_quoting);
      note("returned");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "prog: memory exhausted\n");
    EXPECT_EQ(r.notes, "no allocation tried\n");
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARDUNE_SANITIZED 1
#endif

// Limits the address space to what is in use plus a little. Returns false
// (after a note) when the limit is not enforced, as under some emulators.
bool limit_address_space() {
  long pages = 0;
  FILE *statm = fopen("/proc/self/statm", "r");
  if (!statm || fscanf(statm, "%ld", &pages) != 1) {
    note("skip: no /proc/self/statm");
    return false;
  }
  fclose(statm);
  const rlim_t limit =
      static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{4} << 20);
  const rlimit r = {limit, limit};
  if (setrlimit(RLIMIT_AS, &r) != 0) {
    note("skip: setrlimit");
    return false;
  }
  // Through a volatile object: a compiler may drop an allocation that is
  // only freed, and clang does.
  void *volatile probe = malloc(size_t{64} << 20);
  if (probe) {
    free(probe);
    note("skip: the address-space limit is not enforced");
    return false;
  }
  return true;
}

TEST(QuoteSlotsOutOfMemory, AllocationFailuresExitWithTheMessage) {
#ifdef VARDUNE_SANITIZED
  GTEST_SKIP() << "a sanitizer needs more address space than the limit";
#endif
  const std::string big_word(size_t{12} << 20, 'w');
  const struct {
    const char *name;
    std::function<void()> call;
  } cases[] = {
      {"the store cannot grow",
       [] { quote_operand_n(20000000, "x", &operand_quoting); }},
      {"a result buffer cannot be had",
       [&] { quote_operand(big_word.c_str()); }},
      // The last slot whose store's byte size fits in 32 signed bits.
      {"the largest store cannot be had",
       [] { quote_operand_n(largest_store - 1, "x", &operand_quoting); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = in_fresh_store("C", [&] {
      if (!limit_address_space())
        _exit(0);
      note_failed_allocation_at_exit();
      c.call();
      note("returned");
    });
    if (r.notes.rfind("skip: ", 0) == 0)
      GTEST_SKIP() << r.notes;
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "prog: memory exhausted\n");
    EXPECT_EQ(r.notes, "allocation failed\n");
  }
}

} // namespace
