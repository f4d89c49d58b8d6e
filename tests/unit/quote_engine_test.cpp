// The quoting engine: the message style in three kinds of locale, the
// bounded output, the escape set, the flags and the other ten styles.
#include "quote_engine.h"

#include "test_locales.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using EscapeSet = std::vector<uint32_t>;

// Packs bytes into the 256-bit set that the engine takes: eight words of 32 bits, byte b at bit b
// % 32 of word b / 32. "a" is 97, so word 3, bit 1. The loop variable is unsigned because "\xe9"
// must count as 233, word 7, bit 9, and not as a negative index. An empty string gives eight zero
// words, a set without members, which is not the same as the empty vector that stands for a null
// set.
EscapeSet escape_set_of(const std::string &bytes) {
  EscapeSet set(8, 0);
  for (unsigned char b : bytes)
    set[b / 32] |= uint32_t{1} << (b % 32);
  return set;
}

// The arguments of one quote_buffer call apart from buffer and text. The defaults ask for the
// message style without flags, set or marks, so a test names just what it changes.
struct Quoting {
  int32_t style = QS_MESSAGE_MARKS;
  int32_t flags = 0;
  EscapeSet escape_set; // empty: a null set
  // Borrowed pointers: the marks must outlive the call that uses them. The tests pass string
  // literals.
  const char *open_mark = nullptr;
  const char *close_mark = nullptr;
};

// Makes bytes readable in failure messages, since a terminal may not show a stray 0x85 or half a
// character. The backslash is written in hex too, so a "\x" in the result can be nothing but an
// escape: the bytes 0xe9 and "\" come out as \xe9\x5c.
std::string printable(const std::string &bytes) {
  std::string shown;
  for (unsigned char b : bytes) {
    // A backslash, an "x", two digits and the NUL. Two digits are enough because b is unsigned; a
    // negative char would be widened and print more.
    char hex[5];
    snprintf(hex, sizeof hex, "\\x%02x", b);
    shown += b >= 0x20 && b < 0x7f && b != '\\' ? std::string(1, b) : hex;
  }
  return shown;
}

// The quoted form of text, after checking the bounded-output contract for
// every size from 0 (with a null buffer) to one past the full length: the
// result is always the full length, the buffer holds the first size bytes,
// a NUL follows only when there is room, and nothing beyond size is
// touched.
std::string quote(const std::string &text, const Quoting &q = {}) {
  // An empty vector is passed on as a null pointer, so the calls without a set take the engine's
  // null case and not that of a set full of zeros.
  const uint32_t *set = q.escape_set.empty() ? nullptr : q.escape_set.data();
  // The measuring call: no buffer and size 0. Its result sizes the buffers below, and the later
  // calls must return the same number.
  const uint32_t length = quote_buffer(nullptr, 0, text.c_str(), q.style,
                                       q.flags, set, q.open_mark, q.close_mark);
  // Eight bytes of slack behind the quoted form, filled with "Z", show a write past the given
  // size. The sum is made in size_t so that it cannot wrap in 32 bits.
  const size_t room = size_t{length} + 8;
  std::vector<char> full(room, 'Z');
  // length + 1 is the smallest size with room for the NUL. The form produced here is the reference
  // for the shorter sizes.
  EXPECT_EQ(quote_buffer(full.data(), length + 1, text.c_str(), q.style,
                         q.flags, set, q.open_mark, q.close_mark),
            length);
  EXPECT_EQ(full[length], '\0') << "NUL after the full form";
  const std::string result(full.data(), length);

  // The engine runs once more for each size up to the full length, so the work grows with the
  // square of the length; texts here are short. At size == length the form fits but the NUL does
  // not: for "'abc'" and size 5 all five bytes are written and the sixth stays "Z".
  for (uint32_t size = 1; size <= length; ++size) {
    std::vector<char> buffer(room, 'Z');
    EXPECT_EQ(quote_buffer(buffer.data(), size, text.c_str(), q.style, q.flags,
                           set, q.open_mark, q.close_mark),
              length)
        << "size " << size;
    EXPECT_EQ(std::string(buffer.data(), size), result.substr(0, size))
        << "size " << size;
    // Compares the whole tail with "Z", so a NUL put behind a cut form fails as surely as any
    // other stray byte.
    EXPECT_EQ(std::string(buffer.data() + size, room - size),
              std::string(room - size, 'Z'))
        << "size " << size << ": nothing past the size, no NUL";
  }
  return result;
}

using QuoteEngine = LocaleTest;

// The marks of the message style without a translation.
std::string c_marks(const std::string &inner) {
  // Only adds the marks: inner has to be given in its escaped form already.
  return "'" + inner + "'";
}
// Each of these marks takes three bytes in UTF-8, so the result is six bytes longer than inner.
// That is where the lengths 6, 9 and 10 in the length test come from.
std::string utf8_marks(const std::string &inner) {
  return "\u2018" + inner + "\u2019";
}

// One text with its complete quoted form, marks included, for each kind of locale. The text
// reaches the engine through c_str(), so a NUL inside it would end it early.
struct LocaleCase {
  const char *name;
  std::string text;
  std::string c;      // in "C"
  std::string utf8;   // in C.UTF-8
  std::string latin1; // in en_US.ISO-8859-1
};

// What decides is whether the locale can print a character. The bytes e2 80 99 are three
// unprintable bytes in C, so three octal escapes; in UTF-8 they are the closing mark, so one
// backslash goes before the whole character; in Latin-1 e2 is a letter and stays, while 80 and 99
// are controls and are escaped.
TEST_F(QuoteEngine, MessageStyleInEachKindOfLocale) {
  // Octal escapes have three digits throughout, which keeps a digit that follows apart: byte 1 and
  // then "2" gives \0012. The apostrophe is escaped where it is the closing mark, and stays plain
  // between the UTF-8 marks. Sources spell "?\?=" with a backslash so that the compiler reads no
  // trigraph in the test itself.
  const LocaleCase cases[] = {
      {"empty", "", "''", utf8_marks(""), "''"},
      {"plain", "abc", "'abc'", utf8_marks("abc"), "'abc'"},
      {"apostrophe", "it's", c_marks("it\\'s"), utf8_marks("it's"),
       c_marks("it\\'s")},
      {"newline", "a\nb", c_marks("a\\nb"), utf8_marks("a\\nb"),
       c_marks("a\\nb")},
      {"letter escapes", "\a\b\t\n\v\f\r", c_marks("\\a\\b\\t\\n\\v\\f\\r"),
       utf8_marks("\\a\\b\\t\\n\\v\\f\\r"), c_marks("\\a\\b\\t\\n\\v\\f\\r")},
      {"backslash", "\\", c_marks("\\\\"), utf8_marks("\\\\"), c_marks("\\\\")},
      {"octal escape before a digit",
       "\x01"
       "2",
       c_marks("\\0012"), utf8_marks("\\0012"), c_marks("\\0012")},
      {"escape", "\x1b", c_marks("\\033"), utf8_marks("\\033"),
       c_marks("\\033")},
      {"delete", "\x7f", c_marks("\\177"), utf8_marks("\\177"),
       c_marks("\\177")},
      {"other controls", "\x06\x0e\x1f", c_marks("\\006\\016\\037"),
       utf8_marks("\\006\\016\\037"), c_marks("\\006\\016\\037")},
      {"at sign", "@", "'@'", utf8_marks("@"), "'@'"},
      {"no other byte is special", "a?\?=b\"$`#~ ?", c_marks("a?\?=b\"$`#~ ?"),
       utf8_marks("a?\?=b\"$`#~ ?"), c_marks("a?\?=b\"$`#~ ?")},
      {"e acute in UTF-8", "\xc3\xa9", c_marks("\\303\\251"),
       utf8_marks("\xc3\xa9"), c_marks("\xc3\xa9")},
      {"U+0085", "\xc2\x85", c_marks("\\302\\205"), utf8_marks("\\302\\205"),
       c_marks("\xc2\\205")},
      {"invalid sequence", "\xc3(", c_marks("\\303("), utf8_marks("\\303("),
       c_marks("\xc3(")},
      {"truncated at the end", "a\xe2\x80", c_marks("a\\342\\200"),
       utf8_marks("a\\342\\200"), c_marks("a\xe2\\200")},
      {"truncated before ASCII",
       "\xe2\x80"
       "a",
       c_marks("\\342\\200a"), utf8_marks("\\342\\200a"),
       c_marks("\xe2\\200a")},
      {"lone continuation byte", "\x80", c_marks("\\200"), utf8_marks("\\200"),
       c_marks("\\200")},
      {"right mark inside", "\u2019", c_marks("\\342\\200\\231"),
       utf8_marks("\\\u2019"), c_marks("\xe2\\200\\231")},
      {"right mark twice", "\u2019\u2019",
       c_marks("\\342\\200\\231\\342\\200\\231"),
       utf8_marks("\\\u2019\\\u2019"), c_marks("\xe2\\200\\231\xe2\\200\\231")},
      {"left mark inside", "\u2018", c_marks("\\342\\200\\230"),
       utf8_marks("\u2018"), c_marks("\xe2\\200\\230")},
      {"truncated, then the right mark", "\xe2\x80\xe2\x80\x99",
       c_marks("\\342\\200\\342\\200\\231"), utf8_marks("\\342\\200\\\u2019"),
       c_marks("\xe2\\200\xe2\\200\\231")},
      {"Latin-1 e acute", "\xe9", c_marks("\\351"), utf8_marks("\\351"),
       c_marks("\xe9")},
      {"Latin-1 y diaeresis", "\xff", c_marks("\\377"), utf8_marks("\\377"),
       c_marks("\xff")},
      {"C1 control", "\x85", c_marks("\\205"), utf8_marks("\\205"),
       c_marks("\\205")},
      {"apostrophe after a character", "\xc3\xa9'", c_marks("\\303\\251\\'"),
       utf8_marks("\xc3\xa9'"), c_marks("\xc3\xa9\\'")},
  };
  // The member pointer picks the column of expected forms, so five locales share three columns: C
  // with POSIX, and C.UTF-8 with en_US.UTF-8. A difference within such a pair fails the test.
  const struct {
    const char *locale;
    std::string LocaleCase::*expected;
  } locales[] = {
      {"C", &LocaleCase::c},
      {"POSIX", &LocaleCase::c},
      {"C.UTF-8", &LocaleCase::utf8},
      {"en_US.UTF-8", &LocaleCase::utf8},
      {"en_US.ISO-8859-1", &LocaleCase::latin1},
  };
  for (const auto &locale : locales) {
    use(locale.locale);
    for (const LocaleCase &c : cases) {
      SCOPED_TRACE(std::string(locale.locale) + ": " + c.name);
      // quote() also checks the cut forms, so each of these texts is tried at each buffer size in
      // each locale.
      const std::string quoted = quote(c.text);
      EXPECT_EQ(quoted, c.*locale.expected)
          << printable(quoted) << " against " << printable(c.*locale.expected);
    }
  }
}

// The lengths spelled out as numbers, without the NUL. In C "it's" has two marks, four characters
// and one backslash, so 7; in UTF-8 the marks take six bytes and the apostrophe needs no
// backslash, so 6 + 4 = 10.
TEST_F(QuoteEngine, ResultLengthsOfTheCommonWords) {
  use("C");
  EXPECT_EQ(quote_buffer(nullptr, 0, "", QS_MESSAGE_MARKS, 0, nullptr, nullptr,
                         nullptr),
            2u);
  EXPECT_EQ(quote_buffer(nullptr, 0, "it's", QS_MESSAGE_MARKS, 0, nullptr,
                         nullptr, nullptr),
            7u);
  use("C.UTF-8");
  EXPECT_EQ(quote_buffer(nullptr, 0, "", QS_MESSAGE_MARKS, 0, nullptr, nullptr,
                         nullptr),
            6u);
  EXPECT_EQ(quote_buffer(nullptr, 0, "abc", QS_MESSAGE_MARKS, 0, nullptr,
                         nullptr, nullptr),
            9u);
  EXPECT_EQ(quote_buffer(nullptr, 0, "it's", QS_MESSAGE_MARKS, 0, nullptr,
                         nullptr, nullptr),
            10u);
}

// The same contract as in quote(), against buffers written out by hand, so it does not depend on
// that helper being right. The quoted form "'abc'" has 5 bytes: size 5 holds it without a NUL,
// size 6 adds the NUL, and size 8 leaves the last two bytes as they were, so there is no padding.
TEST_F(QuoteEngine, BoundedSizesOfAShortWord) {
  use("C");
  const struct {
    uint32_t size;
    // The forms with a NUL inside need the explicit length 8; built from the literal alone, the
    // string would end at the NUL and the comparison would miss the two bytes behind it.
    std::string buffer; // the whole buffer of 8 bytes afterwards
  } cases[] = {
      {0, "ZZZZZZZZ"},
      {1, "'ZZZZZZZ"},
      {3, "'abZZZZZ"},
      {5, "'abc'ZZZ"},
      {6, std::string("'abc'\0ZZ", 8)},
      {8, std::string("'abc'\0ZZ", 8)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[8];
    // Filled again for each size, or bytes of the previous round would pass for bytes written in
    // this one.
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(quote_buffer(buffer, c.size, "abc", QS_MESSAGE_MARKS, 0, nullptr,
                           nullptr, nullptr),
              5u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), c.buffer);
  }
  EXPECT_EQ(quote_buffer(nullptr, 0, "abc", QS_MESSAGE_MARKS, 0, nullptr,
                         nullptr, nullptr),
            5u);
}

// An escape cut by the end of the buffer is cut, not dropped or moved.
TEST_F(QuoteEngine, BufferEndingInsideAnEscapeOrAMark) {
  use("C.UTF-8");
  char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
  // The full form is 3 + 4 + 3 = 10 bytes: the mark, \001 and the mark. Four bytes hold the
  // opening mark and the backslash of the escape.
  EXPECT_EQ(quote_buffer(buffer, 4, "\x01", QS_MESSAGE_MARKS, 0, nullptr,
                         nullptr, nullptr),
            10u);
  EXPECT_EQ(std::string(buffer, 4), "\xe2\x80\x98\\");
  memset(buffer, 'Z', sizeof buffer);
  // Size 2 ends within the three bytes of the opening mark. The cut goes by bytes and not by
  // characters, so a caller with a short buffer can be left with an incomplete UTF-8 character.
  EXPECT_EQ(quote_buffer(buffer, 2, "", QS_MESSAGE_MARKS, 0, nullptr, nullptr,
                         nullptr),
            6u);
  EXPECT_EQ(std::string(buffer, 4), "\xe2\x80ZZ");
}

// members lists the bytes to put in the set, one char for each. The set is given per case because
// it works on top of what the locale decides.
struct EscapeSetCase {
  const char *name;
  const char *locale;
  std::string members;
  std::string text;
  std::string expected;
};

// A member gets a backslash when it would otherwise stand there as a one-byte character. A byte
// that is escaped anyway gets no second one: newline stays \n, and 0xe9 stays \351 in C but
// becomes a backslash and the byte itself in Latin-1. Bytes that are part of a longer character
// are not looked up, since a backslash within c3 a9 would break the character.
TEST_F(QuoteEngine, EscapeSet) {
  const EscapeSetCase cases[] = {
      {"a member", "C", "x", "axb", "'a\\xb'"},
      {"several members", "C", "ab", "abc", "'\\a\\bc'"},
      // "|" is byte 124: word 3, bit 28.
      {"a member in the fourth word", "C", "|", "a|b", "'a\\|b'"},
      {"a member that is the closing mark too", "C", "'", "a'b", "'a\\'b'"},
      {"the backslash, already escaped", "C", "\\", "a\\b", "'a\\\\b'"},
      {"a letter-escaped byte", "C", "\n", "a\nb", "'a\\nb'"},
      {"an octal-escaped byte", "C", "\x01", "\x01", "'\\001'"},
      {"a byte the locale prints", "C", "@", "@", "'\\@'"},
      {"a byte escaped in C", "C", "\xe9", "\xe9", "'\\351'"},
      {"a one-byte character of Latin-1", "en_US.ISO-8859-1", "\xe9", "\xe9",
       "'\\\xe9'"},
      {"the first byte of a UTF-8 character", "C.UTF-8", "\xc3", "\xc3\xa9",
       utf8_marks("\xc3\xa9")},
      {"the last byte of a UTF-8 character", "C.UTF-8", "\xa9", "\xc3\xa9",
       utf8_marks("\xc3\xa9")},
      {"ASCII in a UTF-8 locale", "C.UTF-8", "x", "axb", utf8_marks("a\\xb")},
  };
  for (const EscapeSetCase &c : cases) {
    SCOPED_TRACE(c.name);
    use(c.locale);
    // A new value for each case, so that no set is carried over. It also owns the words that
    // quote() hands to the engine by pointer, and has to live until that call returns.
    Quoting q;
    q.escape_set = escape_set_of(c.members);
    const std::string quoted = quote(c.text, q);
    EXPECT_EQ(quoted, c.expected) << printable(quoted);
  }
}

// The set is written out as words instead of being built by escape_set_of, so a mistake in the
// helper cannot hide one in the engine. The neighbours of the members, "w", "y" and 0xfe, must
// stay plain, which shows a bit that is off by one.
TEST_F(QuoteEngine, EscapeSetBitLayout) {
  use("C");
  // 'x' is byte 120: word 3, bit 24; 0xff is word 7, bit 31.
  const uint32_t set[8] = {0, 0, 0, uint32_t{1} << 24, 0, 0, 0, 0x80000000u};
  char buffer[32];
  quote_buffer(buffer, sizeof buffer, "wxy", QS_MESSAGE_MARKS, 0, set, nullptr,
               nullptr);
  EXPECT_STREQ(buffer, "'w\\xy'");
  use("en_US.ISO-8859-1");
  quote_buffer(buffer, sizeof buffer, "\xfe\xff", QS_MESSAGE_MARKS, 0, set,
               nullptr, nullptr);
  EXPECT_STREQ(buffer, "'\xfe\\\xff'");
}

// Marks that come from a catalogue replace those of the locale, and only the new closing mark is
// escaped. It is searched for at each position, so matches may overlap: in ">>>" the first and the
// second ">" each begin a ">>" and get a backslash, the third does not. In "a>" the text ends
// before a match, and the closing mark that follows in the output is not counted in.
TEST_F(QuoteEngine, TranslatedMarks) {
  const struct {
    const char *locale;
    std::string text;
    std::string expected;
  } cases[] = {
      {"C", "abc", "<<abc>>"},
      {"C", "it's", "<<it's>>"},
      {"C", "a>b", "<<a>b>>"},
      {"C", "a>>b", "<<a\\>>b>>"},
      {"C", "a>", "<<a>>>"},
      {"C", ">>>", "<<\\>\\>>>>"},
      {"C.UTF-8", "\u2019", "<<\u2019>>"},
      {"C.UTF-8", "a>>\xc3\xa9", "<<a\\>>\xc3\xa9>>"},
      {"en_US.ISO-8859-1", "a>>\xe9", "<<a\\>>\xe9>>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
    use(c.locale);
    // Fatal, because without the catalogue the marks would be those of the locale and each
    // comparison below would fail for the wrong reason.
    ASSERT_TRUE(use_test_catalogue());
    EXPECT_EQ(quote(c.text), c.expected);
    // The two message styles differ in the marks they use when there is no translation. With one,
    // both must give the same result.
    Quoting dq;
    dq.style = QS_MESSAGE_MARKS_DQ;
    EXPECT_EQ(quote(c.text, dq), c.expected);
  }
}

using QuoteEngineDeathTest = QuoteEngine;

TEST_F(QuoteEngineDeathTest, StyleOutsideTheListAborts) {
  // Values on both sides of the list, with the extremes of the type: a check of one bound alone
  // would let half of them through.
  for (int32_t style : {11, -1, 12, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(style);
    // EXPECT_EXIT makes the call in a child process, so the abort does not end the test run and
    // the loop can go on to the next style.
    EXPECT_EXIT(
        quote_buffer(nullptr, 0, "abc", style, 0, nullptr, nullptr, nullptr),
        testing::KilledBySignal(SIGABRT), "");
  }
}

// A row carries its own locale and its complete arguments, so one table can mix locales, flags and
// sets.
struct StyleCase {
  const char *name;
  const char *locale;
  Quoting quoting;
  std::string text;
  std::string expected;
};

// The marks and the set stay null, which fits the styles that bring marks of their own or have
// none.
Quoting style(int32_t id, int32_t flags = 0) {
  Quoting q;
  q.style = id;
  q.flags = flags;
  return q;
}

// For the one style that takes its marks from the call. Both pointers are stored as they are, so
// pass literals or strings that outlive the table.
Quoting caller_marks(const char *open, const char *close, int32_t flags = 0) {
  Quoting q = style(QS_CALLER_MARKS, flags);
  q.open_mark = open;
  q.close_mark = close;
  return q;
}

// Runs a table through quote(), which adds the checks of the cut forms to each row. The locale is
// set for each row, so rows can stand in any order. A locale that cannot be set ends this function
// with a failure, but not the calling test, and the rows after it go unchecked.
void expect_styles(const std::vector<StyleCase> &cases) {
  for (const StyleCase &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", style " +
                 std::to_string(c.quoting.style) + ": " + c.name);
    ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr);
    const std::string quoted = quote(c.text, c.quoting);
    EXPECT_EQ(quoted, c.expected)
        << printable(quoted) << " against " << printable(c.expected);
  }
}

// No marks, no escapes and no look at the locale's characters: the result is the text byte for
// byte, even where it is not valid in the locale. The flags that omit marks or break trigraphs
// therefore have nothing to act on.
TEST_F(QuoteEngine, VerbatimStyle) {
  expect_styles({
      {"plain", "C", style(QS_VERBATIM), "abc", "abc"},
      {"empty", "C", style(QS_VERBATIM), "", ""},
      {"every kind of byte", "C", style(QS_VERBATIM), "a'\"\\\n\x01\xe9 $",
       "a'\"\\\n\x01\xe9 $"},
      {"flags change nothing", "C",
       style(QS_VERBATIM, QF_OMIT_MARKS | QF_BREAK_TRIGRAPHS), "?\?=\n",
       "?\?=\n"},
  });
}

// QS_SHELL_AS_NEEDED and QS_SHELL_QUOTED: apostrophes, where a shell needs
// them, never escapes.
TEST_F(QuoteEngine, ShellStyles) {
  // The as-needed style has three outcomes. A word without special characters stays bare. One with
  // an apostrophe goes between double quotation marks if the rest keeps its meaning there.
  // Otherwise it goes between apostrophes, and an apostrophe inside closes the quotes, stands
  // escaped and opens them again: "it's!" becomes 'it'\''s!'. The "!" rules out double quotation
  // marks because an interactive shell may expand it there.
  std::vector<StyleCase> cases = {
      {"plain word", "C", style(QS_SHELL_AS_NEEDED), "abc", "abc"},
      {"one letter", "C", style(QS_SHELL_AS_NEEDED), "a", "a"},
      {"empty", "C", style(QS_SHELL_AS_NEEDED), "", "''"},
      {"hash at the start", "C", style(QS_SHELL_AS_NEEDED), "#a", "'#a'"},
      {"tilde at the start", "C", style(QS_SHELL_AS_NEEDED), "~a", "'~a'"},
      {"hash and tilde later", "C", style(QS_SHELL_AS_NEEDED), "a#~", "a#~"},
      {"harmless punctuation", "C", style(QS_SHELL_AS_NEEDED), "%+,-./:@]_{}",
       "%+,-./:@]_{}"},
      {"control byte, unchanged", "C", style(QS_SHELL_AS_NEEDED), "a\x01",
       "a\x01"},
      {"apostrophe alone", "C", style(QS_SHELL_AS_NEEDED), "it's", "\"it's\""},
      {"apostrophe among safe characters", "C", style(QS_SHELL_AS_NEEDED),
       "it's 50%, a@b.c/d-e_f+g]:", "\"it's 50%, a@b.c/d-e_f+g]:\""},
      {"apostrophe and a special character", "C", style(QS_SHELL_AS_NEEDED),
       "it's!", "'it'\\''s!'"},
      {"apostrophe and a control byte", "C", style(QS_SHELL_AS_NEEDED),
       "it's\x01", "'it'\\''s\x01'"},
      {"apostrophe and a printable character", "C.UTF-8",
       style(QS_SHELL_AS_NEEDED), "caf\xc3\xa9's", "\"caf\xc3\xa9's\""},
      {"apostrophe and a byte C cannot print", "C", style(QS_SHELL_AS_NEEDED),
       "caf\xc3\xa9's", "'caf\xc3\xa9'\\''s'"},
      {"always quoted: plain", "C", style(QS_SHELL_QUOTED), "abc", "'abc'"},
      {"always quoted: empty", "C", style(QS_SHELL_QUOTED), "", "''"},
      {"always quoted: apostrophe", "C", style(QS_SHELL_QUOTED), "a'$",
       "'a'\\''$'"},
      {"always quoted: control byte", "C", style(QS_SHELL_QUOTED), "a\x01",
       "'a\x01'"},
      // Digits and letters to the ends of their ranges may stand between
      // double quotation marks, the bytes beside those ranges may not.
      {"apostrophe, digits and letters", "C", style(QS_SHELL_AS_NEEDED),
       "it's 09AZaz", "\"it's 09AZaz\""},
      {"apostrophe and [", "C", style(QS_SHELL_AS_NEEDED), "it's[",
       "'it'\\''s['"},
      {"apostrophe and `", "C", style(QS_SHELL_AS_NEEDED), "it's`",
       "'it'\\''s`'"},
      {"apostrophe and {", "C", style(QS_SHELL_AS_NEEDED), "it's{",
       "'it'\\''s{'"},
      {"apostrophe and ~", "C", style(QS_SHELL_AS_NEEDED), "it's~",
       "'it'\\''s~'"},
      {"apostrophe and 0x80", "C", style(QS_SHELL_AS_NEEDED), "it's\x80",
       "'it'\\''s\x80'"},
      {"apostrophe and 0x80 in Latin-1", "en_US.ISO-8859-1",
       style(QS_SHELL_AS_NEEDED), "it's\x80", "'it'\\''s\x80'"},
      {"apostrophe and a printable byte of Latin-1", "en_US.ISO-8859-1",
       style(QS_SHELL_AS_NEEDED), "it's\xe9", "\"it's\xe9\""},
  };
  // Each of these needs quotes wherever it stands, so it is tried between two letters. "#" and "~"
  // are left out, as they count at the start of a word only. Going through a std::string and not
  // the bare literal keeps the literal's closing NUL out of the loop.
  for (char special : std::string(" \t\n\r\\`!\"$&()*;<=>?[^|")) {
    const std::string text = std::string("a") + special + "b";
    cases.push_back({"special character", "C", style(QS_SHELL_AS_NEEDED), text,
                     "'" + text + "'"});
  }
  expect_styles(cases);
}

// QS_SHELL_AS_NEEDED_ESC and QS_SHELL_QUOTED_ESC: as the two above, with
// escapes in $'...' segments.
TEST_F(QuoteEngine, ShellStylesWithEscapes) {
  // A byte that needs an escape closes the apostrophes, opens a $'...' segment and, if text
  // follows, returns to plain ones: "a", 0x01, "b" gives 'a'$'\001''b'. Neighbouring escapes share
  // one segment, and at the end of the text no empty pair of quotes is added. An escape rules out
  // both the bare form and double quotation marks, so "it's" with 0x01 behind it falls back to the
  // '\'' spelling.
  expect_styles({
      {"plain word", "C", style(QS_SHELL_AS_NEEDED_ESC), "abc", "abc"},
      {"space", "C", style(QS_SHELL_AS_NEEDED_ESC), "a b", "'a b'"},
      {"control byte inside", "C", style(QS_SHELL_AS_NEEDED_ESC),
       "a\x01"
       "b",
       "'a'$'\\001''b'"},
      {"control byte at the end", "C", style(QS_SHELL_AS_NEEDED_ESC), "a\x01",
       "'a'$'\\001'"},
      {"letter escape", "C", style(QS_SHELL_AS_NEEDED_ESC), "a\tb",
       "'a'$'\\t''b'"},
      {"one segment for a run", "C", style(QS_SHELL_AS_NEEDED_ESC),
       "a\x01\x02z", "'a'$'\\001\\002''z'"},
      {"delete", "C", style(QS_SHELL_AS_NEEDED_ESC), "a\x7f", "'a'$'\\177'"},
      {"bytes C cannot print", "C", style(QS_SHELL_AS_NEEDED_ESC), "x\xc3\xa9",
       "'x'$'\\303\\251'"},
      {"printable character", "C.UTF-8", style(QS_SHELL_AS_NEEDED_ESC),
       "x\xc3\xa9", "x\xc3\xa9"},
      {"character UTF-8 cannot print", "C.UTF-8", style(QS_SHELL_AS_NEEDED_ESC),
       "x\xc2\x85", "'x'$'\\302\\205'"},
      {"apostrophe and an escape", "C", style(QS_SHELL_AS_NEEDED_ESC),
       "it's\x01", "'it'\\''s'$'\\001'"},
      {"apostrophe alone", "C", style(QS_SHELL_AS_NEEDED_ESC), "it's",
       "\"it's\""},
      {"always quoted: plain", "C", style(QS_SHELL_QUOTED_ESC), "abc", "'abc'"},
      {"always quoted: empty", "C", style(QS_SHELL_QUOTED_ESC), "", "''"},
      {"always quoted: control byte", "C", style(QS_SHELL_QUOTED_ESC),
       "a\x01"
       "b",
       "'a'$'\\001''b'"},
  });
}

// The bounds of the classes that the four shell styles test: 0x1f and 0x7f
// need an escape, 0x20 and 0x7e do not, from 0x80 on the locale decides;
// an empty text and a "#" or "~" at the start need the marks.
TEST_F(QuoteEngine, ShellStylesCharacterBounds) {
  // One text with its form in each of the four styles. Control bytes show the difference best: "a"
  // and 0x1f stay bare in the as-needed style, which does not count them as special, and turn into
  // 'a'$'\037' in the one with escapes.
  const struct {
    const char *name;
    const char *locale;
    std::string text;
    // The four columns have the same type, so swapped values would compile; keep them in the order
    // in which the loop below reads them.
    std::string as_needed, quoted, as_needed_esc, quoted_esc;
  } bounds[] = {
      {"0x1f", "C", "a\x1f", "a\x1f", "'a\x1f'", "'a'$'\\037'", "'a'$'\\037'"},
      {"0x20", "C", "a b", "'a b'", "'a b'", "'a b'", "'a b'"},
      {"0x7e", "C", "a~", "a~", "'a~'", "a~", "'a~'"},
      {"0x7f", "C", "a\x7f", "a\x7f", "'a\x7f'", "'a'$'\\177'", "'a'$'\\177'"},
      {"0x80", "C", "a\x80", "a\x80", "'a\x80'", "'a'$'\\200'", "'a'$'\\200'"},
      {"0x80 in UTF-8", "C.UTF-8", "a\x80", "a\x80", "'a\x80'", "'a'$'\\200'",
       "'a'$'\\200'"},
      {"0x80 in Latin-1", "en_US.ISO-8859-1", "a\x80", "a\x80", "'a\x80'",
       "'a'$'\\200'", "'a'$'\\200'"},
      {"printable byte of Latin-1", "en_US.ISO-8859-1", "a\xe9", "a\xe9",
       "'a\xe9'", "a\xe9", "'a\xe9'"},
      {"at sign", "C", "a@", "a@", "'a@'", "a@", "'a@'"},
      {"empty", "C", "", "''", "''", "''", "''"},
      {"hash alone", "C", "#", "'#'", "'#'", "'#'", "'#'"},
      {"tilde alone", "C", "~", "'~'", "'~'", "'~'", "'~'"},
      {"hash and tilde later", "C", "a#~", "a#~", "'a#~'", "a#~", "'a#~'"},
  };
  std::vector<StyleCase> cases;
  // Each row becomes four cases, 13 rows and 52 cases in all, run as one table.
  for (const auto &b : bounds) {
    cases.push_back(
        {b.name, b.locale, style(QS_SHELL_AS_NEEDED), b.text, b.as_needed});
    cases.push_back(
        {b.name, b.locale, style(QS_SHELL_QUOTED), b.text, b.quoted});
    cases.push_back({b.name, b.locale, style(QS_SHELL_AS_NEEDED_ESC), b.text,
                     b.as_needed_esc});
    cases.push_back(
        {b.name, b.locale, style(QS_SHELL_QUOTED_ESC), b.text, b.quoted_esc});
  }
  expect_styles(cases);
}

// Encodings in which a byte from 0x80 on is a printable character of its
// own, or the first of two: 0x80 is a box-drawing character in KOI8-R,
// and "\xa4\x40" one character in Big5, whose second byte is "@".
TEST_F(QuoteEngine, ShellStylesInLegacyEncodings) {
  // Has to come before the table, where a locale that is not installed would be a failure and not
  // a skip.
  if (!VARDUNE_LANGUAGE_LOCALES)
    GTEST_SKIP() << "their locales are generated in the native and the "
                    "big-endian builds";
  // Here a byte with the high bit set counts as text. In KOI8-R 0x80 can be printed, so the
  // apostrophe beside it leads to double quotation marks, where C and Latin-1 fall back to
  // apostrophes. In Big5 the pair a4 40 is taken as one character, so neither byte is escaped or
  // looked at alone.
  expect_styles({
      {"apostrophe and a printable 0x80", "ru_RU.KOI8-R",
       style(QS_SHELL_AS_NEEDED), "\x80'", "\"\x80'\""},
      {"a character of two bytes", "zh_TW", style(QS_SHELL_AS_NEEDED_ESC),
       "\xa4\x40", "\xa4\x40"},
      {"a character of two bytes, quoted", "zh_TW", style(QS_SHELL_QUOTED_ESC),
       "\xa4\x40", "'\xa4\x40'"},
  });
}

TEST_F(QuoteEngine, CStringStyles) {
  std::vector<StyleCase> cases = {
      {"plain", "C", style(QS_C_STRING), "abc", "\"abc\""},
      {"empty", "C", style(QS_C_STRING), "", "\"\""},
      {"double quotation mark", "C", style(QS_C_STRING), "a\"b", "\"a\\\"b\""},
      {"apostrophe", "C", style(QS_C_STRING), "a'b", "\"a'b\""},
      {"backslash", "C", style(QS_C_STRING), "a\\b", "\"a\\\\b\""},
      {"escapes", "C", style(QS_C_STRING), "a\nb\x01", "\"a\\nb\\001\""},
      {"bytes C cannot print", "C", style(QS_C_STRING), "\xc3\xa9",
       "\"\\303\\251\""},
      {"printable character", "C.UTF-8", style(QS_C_STRING), "\xc3\xa9",
       "\"\xc3\xa9\""},
      {"trigraph kept without the flag", "C", style(QS_C_STRING), "a?\?=b",
       "\"a?\?=b\""},
      {"no trigraph", "C", style(QS_C_STRING, QF_BREAK_TRIGRAPHS), "a?\?x",
       "\"a?\?x\""},
      {"two question marks at the end", "C",
       style(QS_C_STRING, QF_BREAK_TRIGRAPHS), "a?\?", "\"a?\?\""},
      {"three question marks", "C", style(QS_C_STRING, QF_BREAK_TRIGRAPHS),
       "?\?\?=", "\"?\?\"\"?=\""},
      {"the message style ignores the trigraph flag", "C",
       style(QS_MESSAGE_MARKS, QF_BREAK_TRIGRAPHS), "a?\?=b", "'a?\?=b'"},
      {"as needed: plain", "C", style(QS_C_STRING_AS_NEEDED), "abc", "abc"},
      {"as needed: empty", "C", style(QS_C_STRING_AS_NEEDED), "", ""},
      {"as needed: a lone backslash", "C", style(QS_C_STRING_AS_NEEDED), "a\\b",
       "a\\b"},
      {"as needed: apostrophe", "C", style(QS_C_STRING_AS_NEEDED), "a'b",
       "a'b"},
      {"as needed: newline", "C", style(QS_C_STRING_AS_NEEDED), "a\nb",
       "\"a\\nb\""},
      {"as needed: backslash before an escape", "C",
       style(QS_C_STRING_AS_NEEDED), "a\\\n", "\"a\\\\\\n\""},
      {"as needed: printable character", "C.UTF-8",
       style(QS_C_STRING_AS_NEEDED), "\xc3\xa9", "\xc3\xa9"},
      {"as needed: trigraph kept without the flag", "C",
       style(QS_C_STRING_AS_NEEDED), "a?\?=b", "a?\?=b"},
  };
  // The nine characters that complete a trigraph in C. Any other one after two question marks
  // leaves the text alone, as the row with "x" shows.
  for (char last : std::string("!'()-/<=>")) {
    const std::string text = std::string("a?\?") + last + "b";
    // The break falls between the two question marks, so neither half holds a trigraph. It also
    // counts as a reason for the marks in the as-needed style.
    const std::string broken = std::string("a?\"\"?") + last + "b";
    cases.push_back({"trigraph", "C", style(QS_C_STRING, QF_BREAK_TRIGRAPHS),
                     text, "\"" + broken + "\""});
    cases.push_back({"trigraph, as needed", "C",
                     style(QS_C_STRING_AS_NEEDED, QF_BREAK_TRIGRAPHS), text,
                     "\"" + broken + "\""});
  }
  expect_styles(cases);
}

// The bounds of the classes that the escaping styles test: 0x1f and 0x7f
// are escaped, 0x20 to 0x7e are not, and from 0x80 on, and for "@", the
// locale decides; the trigraph flag counts in the C string styles only.
TEST_F(QuoteEngine, EscapingStylesCharacterBounds) {
  // One text with its form in five styles. The rows with the trigraph flag show that it changes
  // the first two columns and leaves the other three as they would be without it. The marks follow
  // the style: in C.UTF-8 the message column changes to the typographic marks, while the C string
  // and caller columns keep theirs.
  const struct {
    const char *name;
    const char *locale;
    int32_t flags;
    std::string text;
    // Five columns of one type, read in this order by the loop below; a swapped pair would compile
    // and fail in a confusing way.
    std::string c_string, c_string_as_needed, backslashes, message_dq,
        caller_marks;
  } bounds[] = {
      {"0x1f", "C", 0, "a\x1f", "\"a\\037\"", "\"a\\037\"", "a\\037",
       "\"a\\037\"", "<a\\037>"},
      {"0x20", "C", 0, "a b", "\"a b\"", "a b", "a b", "\"a b\"", "<a b>"},
      {"0x7e", "C", 0, "a~", "\"a~\"", "a~", "a~", "\"a~\"", "<a~>"},
      {"0x7f", "C", 0, "a\x7f", "\"a\\177\"", "\"a\\177\"", "a\\177",
       "\"a\\177\"", "<a\\177>"},
      {"0x80", "C", 0, "a\x80", "\"a\\200\"", "\"a\\200\"", "a\\200",
       "\"a\\200\"", "<a\\200>"},
      {"0x80 in UTF-8", "C.UTF-8", 0, "a\x80", "\"a\\200\"", "\"a\\200\"",
       "a\\200", utf8_marks("a\\200"), "<a\\200>"},
      {"0x80 in Latin-1", "en_US.ISO-8859-1", 0, "a\x80", "\"a\\200\"",
       "\"a\\200\"", "a\\200", "\"a\\200\"", "<a\\200>"},
      {"printable byte of Latin-1", "en_US.ISO-8859-1", 0, "a\xe9", "\"a\xe9\"",
       "a\xe9", "a\xe9", "\"a\xe9\"", "<a\xe9>"},
      {"at sign", "C", 0, "a@", "\"a@\"", "a@", "a@", "\"a@\"", "<a@>"},
      // The flag by its number.
      {"trigraph, flag 4", "C", 4, "?\?=", "\"?\"\"?=\"", "\"?\"\"?=\"",
       "?\?=", "\"?\?=\"", "<?\?=>"},
      {"no trigraph", "C", QF_BREAK_TRIGRAPHS, "?\?x", "\"?\?x\"", "?\?x",
       "?\?x", "\"?\?x\"", "<?\?x>"},
      {"two question marks at the end", "C", QF_BREAK_TRIGRAPHS, "a?\?",
       "\"a?\?\"", "a?\?", "a?\?", "\"a?\?\"", "<a?\?>"},
  };
  std::vector<StyleCase> cases;
  // Each of the 12 rows becomes five cases, 60 in all. The caller's marks here are "<" and ">",
  // which none of the texts contains, so no escape in that column comes from a closing mark.
  for (const auto &b : bounds) {
    cases.push_back(
        {b.name, b.locale, style(QS_C_STRING, b.flags), b.text, b.c_string});
    cases.push_back({b.name, b.locale, style(QS_C_STRING_AS_NEEDED, b.flags),
                     b.text, b.c_string_as_needed});
    cases.push_back({b.name, b.locale, style(QS_BACKSLASHES, b.flags), b.text,
                     b.backslashes});
    cases.push_back({b.name, b.locale, style(QS_MESSAGE_MARKS_DQ, b.flags),
                     b.text, b.message_dq});
    cases.push_back({b.name, b.locale, caller_marks("<", ">", b.flags), b.text,
                     b.caller_marks});
  }
  expect_styles(cases);
}

// The escapes of the C string without marks. As nothing encloses the text, no character can be
// mistaken for a closing mark, and quotation marks of any kind stay plain. The backslash is
// doubled even when no other escape follows and even with the omit flag, unlike in the styles that
// have marks to omit.
TEST_F(QuoteEngine, BackslashStyle) {
  expect_styles({
      {"quotation marks as themselves", "C", style(QS_BACKSLASHES), "a\"b'c",
       "a\"b'c"},
      {"escapes", "C", style(QS_BACKSLASHES), "a\\b\n\x01", "a\\\\b\\n\\001"},
      {"empty", "C", style(QS_BACKSLASHES), "", ""},
      {"right mark as itself", "C.UTF-8", style(QS_BACKSLASHES), "\u2019",
       "\u2019"},
      {"bytes C cannot print", "C", style(QS_BACKSLASHES), "\xe9", "\\351"},
      {"the omit flag changes nothing", "C",
       style(QS_BACKSLASHES, QF_OMIT_MARKS), "a\\b", "a\\\\b"},
  });
}

// The double quotation mark is the fallback for locales without typographic marks, so it is the
// character to escape there and the apostrophe is not. In UTF-8 the marks are the same as in the
// plain message style: the double quotation mark inside stays as it is, and the right mark gets
// the backslash.
TEST_F(QuoteEngine, MessageStyleWithDoubleQuotes) {
  expect_styles({
      {"plain", "C", style(QS_MESSAGE_MARKS_DQ), "abc", "\"abc\""},
      {"double quotation mark", "C", style(QS_MESSAGE_MARKS_DQ), "a\"b",
       "\"a\\\"b\""},
      {"apostrophe", "C", style(QS_MESSAGE_MARKS_DQ), "it's", "\"it's\""},
      {"single-byte locale", "en_US.ISO-8859-1", style(QS_MESSAGE_MARKS_DQ),
       "a\"\xe9", "\"a\\\"\xe9\""},
      {"UTF-8 marks", "C.UTF-8", style(QS_MESSAGE_MARKS_DQ), "a\"b'c",
       utf8_marks("a\"b'c")},
      {"right mark in UTF-8", "C.UTF-8", style(QS_MESSAGE_MARKS_DQ), "\u2019",
       utf8_marks("\\\u2019")},
  });
}

// Any string can be a mark. The closing one is compared with the text at each position; the
// opening one is not, so "<<" inside stays plain. If the match begins with a byte that is escaped
// anyway, that escape is enough: c2 bb in C gives \302\273, with the real mark written raw behind
// it. An empty closing mark matches nowhere, or each character would get a backslash.
TEST_F(QuoteEngine, CallerMarksStyle) {
  expect_styles({
      {"plain", "C", caller_marks("<<", ">>"), "abc", "<<abc>>"},
      {"closing mark inside", "C", caller_marks("<<", ">>"), "a>>b",
       "<<a\\>>b>>"},
      {"part of the closing mark", "C", caller_marks("<<", ">>"), "a>b",
       "<<a>b>>"},
      {"part of the closing mark at the end", "C", caller_marks("<<", ">>"),
       "a>", "<<a>>>"},
      {"overlapping matches", "C", caller_marks("<<", ">>"), ">>>",
       "<<\\>\\>>>>"},
      {"opening mark inside", "C", caller_marks("<<", ">>"), "<<", "<<<<>>"},
      {"escapes", "C", caller_marks("[", "]"), "a]\n", "[a\\]\\n]"},
      {"escaped closing mark gets no second backslash", "C",
       caller_marks("\xc2\xab", "\xc2\xbb"), "a\xc2\xbb",
       "\xc2\xab"
       "a\\302\\273\xc2\xbb"},
      {"UTF-8 closing mark", "C.UTF-8", caller_marks("\xc2\xab", "\xc2\xbb"),
       "a\xc2\xbb",
       "\xc2\xab"
       "a\\\xc2\xbb\xc2\xbb"},
      {"empty marks", "C", caller_marks("", ""), "a'\"b\n", "a'\"b\\n"},
      {"a closing mark that is a letter escape", "C", caller_marks("<", "\n"),
       "a\nb", "<a\\nb\n"},
  });
}

// The marks are left out as long as the text can stand bare. At the first byte that needs an
// escape, the engine begins again as if the flag were not given: "a'b" gives 'a\'b' with its
// marks. A backslash is no such reason and stays single, but it is doubled if a newline behind it
// causes the restart. quote() checks the short buffers here as well, so nothing of the bare
// attempt may remain in them.
TEST_F(QuoteEngine, OmitMarksFlag) {
  // Built before the table because style() takes no set. A member of the set forces the restart,
  // but the second pass runs without the set: "axb" ends up with marks and without a backslash
  // before the "x".
  Quoting omit_with_x = style(QS_MESSAGE_MARKS, QF_OMIT_MARKS);
  omit_with_x.escape_set = escape_set_of("x");
  expect_styles({
      {"plain", "C", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS), "abc", "abc"},
      {"empty", "C", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS), "", ""},
      {"backslash as itself", "C", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS),
       "a\\b", "a\\b"},
      {"closing mark: starts over", "C", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS),
       "a'b", "'a\\'b'"},
      {"letter escape: starts over", "C",
       style(QS_MESSAGE_MARKS, QF_OMIT_MARKS), "a\nb", "'a\\nb'"},
      {"octal escape: starts over", "C", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS),
       "ab\xe9", "'ab\\351'"},
      {"backslash then an escape: doubled after all", "C",
       style(QS_MESSAGE_MARKS, QF_OMIT_MARKS), "a\\\n", "'a\\\\\\n'"},
      {"escape-set member: starts over without the set", "C", omit_with_x,
       "axb", "'axb'"},
      {"printable character", "C.UTF-8", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS),
       "\xc3\xa9'", "\xc3\xa9'"},
      {"right mark in UTF-8", "C.UTF-8", style(QS_MESSAGE_MARKS, QF_OMIT_MARKS),
       "a\u2019", utf8_marks("a\\\u2019")},
      {"C string: plain", "C", style(QS_C_STRING, QF_OMIT_MARKS), "abc", "abc"},
      {"C string: double quotation mark", "C",
       style(QS_C_STRING, QF_OMIT_MARKS), "a\"b", "\"a\\\"b\""},
      {"double-quote marks: apostrophe", "C",
       style(QS_MESSAGE_MARKS_DQ, QF_OMIT_MARKS), "it's", "it's"},
      {"double-quote marks: double quotation mark", "C",
       style(QS_MESSAGE_MARKS_DQ, QF_OMIT_MARKS), "a\"", "\"a\\\"\""},
      {"caller marks: plain", "C", caller_marks("<<", ">>", QF_OMIT_MARKS),
       "abc", "abc"},
      {"caller marks: closing mark", "C",
       caller_marks("<<", ">>", QF_OMIT_MARKS), "a>>b", "<<a\\>>b>>"},
      {"shell style: no effect", "C", style(QS_SHELL_AS_NEEDED, QF_OMIT_MARKS),
       "", "''"},
      // The flag by its number; the shell styles that always quote keep
      // their marks.
      {"flag 2", "C", style(QS_MESSAGE_MARKS, 2), "abc", "abc"},
      {"flag 4 omits nothing", "C", style(QS_MESSAGE_MARKS, 4), "abc", "'abc'"},
      {"shell quoted: flag 2", "C", style(QS_SHELL_QUOTED, 2), "abc", "'abc'"},
      {"shell quoted with escapes: flag 2", "C", style(QS_SHELL_QUOTED_ESC, 2),
       "abc", "'abc'"},
  });
}

} // namespace
