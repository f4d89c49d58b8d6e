// The quotation marks of the locale and the two locale probes behind them.
#include "quote_marks.h"

#include "quote_styles.h"
#include "test_locales.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// The platform gives every locale a name of reasonable length, so the
// probe's answer to a missing or an overlong name is shown through a
// stand-in for setlocale that answers queries of LC_CTYPE as told.
namespace {
// A separate flag is needed because a null name is itself one of the answers to be faked, so null
// cannot mean "not active".
bool fake_ctype_name_active = false;
const char *fake_ctype_name = nullptr;
} // namespace

// Defined in the test program, this takes the place of the C library's setlocale for calls bound
// by name. Only a query of LC_CTYPE is faked; setting a locale or asking about another category
// still reaches the real function.
extern "C" char *setlocale(int category, const char *locale) noexcept {
  using Real = char *(*)(int, const char *);
  // RTLD_NEXT finds the next definition after this one; a plain lookup could return this function
  // and recurse without end. The static keeps the result after the first call.
  static const Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setlocale"));
  if (fake_ctype_name_active && category == LC_CTYPE && locale == nullptr)
    return const_cast<char *>(fake_ctype_name);
  return real(category, locale);
}

namespace {

const char *const left_mark = "\u2018";  // E2 80 98
const char *const right_mark = "\u2019"; // E2 80 99

using PickQuoteMark = LocaleTest;

// The message "`" asks for the opening mark and "'" for the closing one. In UTF-8 both styles give
// the same curly marks; elsewhere the style chooses between ' and ".
TEST_F(PickQuoteMark, UntranslatedMarksFollowTheLocale) {
  const struct {
    const char *locale;
    int style;
    std::string open, close;
  } cases[] = {
      {"C", QS_MESSAGE_MARKS, "'", "'"},
      {"C", QS_MESSAGE_MARKS_DQ, "\"", "\""},
      {"POSIX", QS_MESSAGE_MARKS, "'", "'"},
      {"POSIX", QS_MESSAGE_MARKS_DQ, "\"", "\""},
      {"C.UTF-8", QS_MESSAGE_MARKS, left_mark, right_mark},
      {"C.UTF-8", QS_MESSAGE_MARKS_DQ, left_mark, right_mark},
      {"en_US.UTF-8", QS_MESSAGE_MARKS, left_mark, right_mark},
      // A single-byte encoding reads E2 as a character of its own.
      {"en_US.ISO-8859-1", QS_MESSAGE_MARKS, "'", "'"},
      {"en_US.ISO-8859-1", QS_MESSAGE_MARKS_DQ, "\"", "\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", style " + std::to_string(c.style));
    use(c.locale);
    EXPECT_EQ(pick_quote_mark("`", c.style), c.open);
    EXPECT_EQ(pick_quote_mark("'", c.style), c.close);
  }
}

// The catalogue's << and >> win over both the style and the encoding, so even C.UTF-8 gives no
// curly marks here.
TEST_F(PickQuoteMark, TranslationDecidesInEveryLocale) {
  for (const char *locale : {"C", "C.UTF-8", "en_US.ISO-8859-1"}) {
    for (int style : {QS_MESSAGE_MARKS, QS_MESSAGE_MARKS_DQ}) {
      SCOPED_TRACE(std::string(locale) + ", style " + std::to_string(style));
      use(locale);
      ASSERT_TRUE(use_test_catalogue());
      EXPECT_STREQ(pick_quote_mark("`", style), "<<");
      EXPECT_STREQ(pick_quote_mark("'", style), ">>");
    }
  }
}

using CtypeLocaleIsNotC = LocaleTest;

TEST_F(CtypeLocaleIsNotC, NamesOfTheCharacterTypeLocale) {
  const struct {
    const char *locale;
    int expected;
  } cases[] = {
      {"C", 0},
      {"POSIX", 0},
      {"C.UTF-8", 1},
      {"en_US.UTF-8", 1},
      {"en_US.ISO-8859-1", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    use(c.locale);
    EXPECT_EQ(ctype_locale_is_not_c(), c.expected);
  }
}

// Each setlocale call changes LC_CTYPE alone after use has run, and the answer must follow it: 0
// after "C", 1 after "C.UTF-8".
TEST_F(CtypeLocaleIsNotC, OnlyTheCharacterTypeCategoryCounts) {
  use("C.UTF-8");
  ASSERT_NE(setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(ctype_locale_is_not_c(), 0);
  use("C");
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(ctype_locale_is_not_c(), 1);
}

// A name of 256 characters is the longest still compared; at 257 the answer falls back to 0. The
// empty name and "Cx" give 1 because only the whole names "C" and "POSIX" match.
TEST_F(CtypeLocaleIsNotC, MissingOrOverlongNamesCountAsC) {
  const std::string longest(256, 'x');
  const std::string too_long(257, 'x');
  const struct {
    const char *name;
    const char *fake;
    int expected;
  } cases[] = {
      {"no name", nullptr, 0},
      {"empty name", "", 1},
      {"C", "C", 0},
      {"POSIX", "POSIX", 0},
      {"C with a suffix", "Cx", 1},
      {"256 characters", longest.c_str(), 1},
      {"257 characters", too_long.c_str(), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fake_ctype_name = c.fake;
    // The fake is active only around the probe. EXPECT_EQ does not return on failure, so the flag
    // is cleared before the next case.
    fake_ctype_name_active = true;
    EXPECT_EQ(ctype_locale_is_not_c(), c.expected);
    fake_ctype_name_active = false;
  }
}

using DecodeChar32 = LocaleTest;

const size_t invalid_sequence = static_cast<size_t>(-1);
const size_t incomplete_sequence = static_cast<size_t>(-2);

// The length is given apart from the text, so "" with length 1 offers the terminating NUL, which
// decodes to result 0.
struct DecodeCase {
  const char *locale;
  const char *bytes;
  size_t length;
  size_t result;
  char32_t character; // when result is a byte count
};

// In UTF-8, E9 opens a three-byte sequence and is incomplete alone, while 80 can only continue one
// and is invalid. C3 A9 gives 3 * 64 + 0x29 = 0xE9.
TEST_F(DecodeChar32, ResultsPerLocale) {
  const DecodeCase cases[] = {
      {"C.UTF-8", "\xe9", 1, incomplete_sequence, 0},
      {"C.UTF-8", "\x80", 1, invalid_sequence, 0},
      {"C.UTF-8", "\xc3\xa9", 2, 2, 0xe9},
      {"C.UTF-8", "\xe2\x80\x98", 3, 3, 0x2018},
      {"C.UTF-8", "a", 1, 1, 'a'},
      {"C.UTF-8", "", 1, 0, 0},
      // In "C" every byte is a character of its own, whatever the
      // platform's decoder says.
      {"C", "\xe9", 1, 1, 0xe9},
      {"C", "\x80", 1, 1, 0x80},
      {"C", "\xff", 1, 1, 0xff},
      {"C", "\xe2\x80\x98", 3, 1, 0xe2},
      {"POSIX", "\xe9", 1, 1, 0xe9},
      {"C", "a", 1, 1, 'a'},
      {"C", "", 1, 0, 0},
      {"en_US.ISO-8859-1", "\xe9", 1, 1, 0xe9},
      {"en_US.ISO-8859-1", "\xe2\x80\x98", 3, 1, 0xe2},
  };
  for (const DecodeCase &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", " + std::to_string(c.length) +
                 " bytes from " +
                 std::to_string(static_cast<unsigned char>(c.bytes[0])));
    use(c.locale);
    mbstate_t state{};
    char32_t character = 0x5a5a;
    EXPECT_EQ(decode_char32(&character, c.bytes, c.length, &state), c.result);
    if (c.result != invalid_sequence && c.result != incomplete_sequence) {
      EXPECT_EQ(character, c.character);
    }
    // Without a place for the character the result is the same.
    mbstate_t fresh{};
    // The first call may have left part of a character in its state, so this one needs a new state
    // to start equally.
    EXPECT_EQ(decode_char32(nullptr, c.bytes, c.length, &fresh), c.result);
  }
}

// With no bytes to read, even "C" reports an incomplete sequence, and the marker value 0x5a5a
// shows that nothing was stored.
TEST_F(DecodeChar32, LengthZeroPassesTheDecoderResultOnInEveryLocale) {
  for (const char *locale : {"C", "POSIX", "C.UTF-8", "en_US.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    use(locale);
    mbstate_t state{};
    char32_t character = 0x5a5a;
    EXPECT_EQ(decode_char32(&character, "\xe9", 0, &state),
              incomplete_sequence);
    EXPECT_EQ(character, 0x5a5a);
  }
}

// The length of 5 is ignored when the text is null.
TEST_F(DecodeChar32, NullTextDecodesTheEmptyTextWithoutStoring) {
  for (const char *locale : {"C", "C.UTF-8", "en_US.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    use(locale);
    mbstate_t state{};
    char32_t character = 0x5a5a;
    EXPECT_EQ(decode_char32(&character, nullptr, 5, &state), 0u);
    EXPECT_TRUE(mbsinit(&state));
    EXPECT_EQ(character, 0x5a5au) << "no character is stored";
  }
}

// The state carries E2 80 into the second call, whose result of 1 counts only the byte 99 it
// consumed itself.
TEST_F(DecodeChar32, CharacterSplitOverTwoCallsCompletes) {
  use("C.UTF-8");
  mbstate_t state{};
  char32_t character = 0;
  ASSERT_EQ(decode_char32(&character, "\xe2\x80", 2, &state),
            incomplete_sequence);
  EXPECT_EQ(decode_char32(&character, "\x99", 1, &state), 1u);
  EXPECT_EQ(character, 0x2019u);
  EXPECT_TRUE(mbsinit(&state));
}

} // namespace
