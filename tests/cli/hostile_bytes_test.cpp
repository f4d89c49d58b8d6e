// Words come from file names, user input and other programs, and the
// diagnostic that quotes them goes to a terminal. Whatever bytes a word
// holds, the line on standard error has no control character but its
// final newline, so no word can move the cursor, change colours or set a
// terminal title: every byte value, in every position, and random byte
// strings, in the "C" locale, in UTF-8 and in a single-byte locale.

#include "cond_rows.h"
#include "terminal_text.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The messages that quote a word, each with the word in its place and the
// fixed text that the line holds around it.
// The words in front of the quoted one, those behind it, and the text.
struct Form {
  Words before;
  Words after;
  const char *fixed;
};

const Form forms[] = {
    {{"x"}, {}, "missing argument after "},
    {{"x"}, {"y"}, ": binary operator expected"},
    {{"1", "-eq"}, {}, "invalid integer "},
    {{"(", "x", ")"}, {}, "extra argument "},
    // The second of two quoted words in one message.
    {{"(", "x", "-a", "x", "-a", "x"}, {}, " expected, found "},
};
const size_t form_count = sizeof forms / sizeof forms[0];

struct Locale {
  const char *name;
  TextEncoding encoding;
};

void PrintTo(const Locale &locale, std::ostream *os) {
  *os << locale.name;
}

// One line, ending in its only newline, with nothing in it that a
// terminal would take for a control.
::testing::AssertionResult safe_line(const std::string &line,
                                     TextEncoding encoding) {
  if (line.empty() || line.back() != '\n')
    return ::testing::AssertionFailure() << "no final newline";
  const std::string hazard =
      terminal_hazard(line.substr(0, line.size() - 1), encoding);
  if (!hazard.empty())
    return ::testing::AssertionFailure() << hazard;
  return ::testing::AssertionSuccess();
}

// Runs the word through a form and checks the one line of the diagnostic.
void check_word(const std::string &word, size_t form, const Locale &locale,
                std::string *line = nullptr) {
  Words words = forms[form].before;
  words.push_back(word);
  words.insert(words.end(), forms[form].after.begin(), forms[form].after.end());
  SCOPED_TRACE(show_words(words));
  const ChildSpec spec = cond_in_locale(words, locale.name);
  const ChildResult r = run_child(spec);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind(default_prefix(spec) + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(forms[form].fixed), std::string::npos) << r.err;
  EXPECT_TRUE(safe_line(r.err, locale.encoding)) << show_words({r.err});
  if (line)
    *line = r.err;
}

// Bytes that are worth more than their share of random draws: pieces of
// UTF-8 that decode to controls, direction overrides, surrogates, values
// past the last character, and sequences cut short.
const char *const pieces[] = {
    "\xc2\x85",     "\xc2\x9b",     "\xc2\x9d", "\xe2\x80\xae",
    "\xed\xa0\x80", "\xf4\x90\x80", "\xe2\x80", "\xf0\x9f\x98",
    "\xc0\x80",     "\x1b[31m",     "\x9b",     "\xe9",
    "\xe2\x80\x99", "\\",           "'",        "\x7f",
};

std::string random_word(std::mt19937 &random) {
  std::string word;
  const int length = 1 + random() % 24;
  while (static_cast<int>(word.size()) < length) {
    if (random() % 3 == 0)
      word += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    else
      word += static_cast<char>(1 + random() % 255);
  }
  return word;
}

} // namespace

class HostileBytes : public ::testing::TestWithParam<Locale> {};

TEST_P(HostileBytes, EveryByteValueInEveryPlace) {
  if (!VARDUNE_EXHAUSTIVE_TABLES)
    GTEST_SKIP() << "run on x86-64, i386, armhf and s390x; the random "
                    "strings sample the bytes here";
  const Locale &locale = GetParam();
  for (int b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    // At the start, in the middle and at the end, where a multibyte
    // sequence is cut short.
    check_word(c + "a" + c + "b" + c, b % form_count, locale);
    if (HasFatalFailure())
      return;
  }
}

TEST_P(HostileBytes, RandomByteStrings) {
  const Locale &locale = GetParam();
  std::mt19937 random(20261220);
  for (int k = 0; k < 100; ++k) {
    const std::string word = random_word(random);
    // Only the first and the last form take any word as a quoted one.
    size_t form = random() % 2 ? form_count - 1 : 0;
    if (word == "-a" || word == "-o")
      form = 0;
    check_word(word, form, locale);
    if (HasFatalFailure())
      return;
  }
}

// The checks above pass trivially if the locale fell back to "C"; its own
// way of writing a printable non-ASCII character shows that it did not.
TEST_P(HostileBytes, LocaleIsInEffect) {
  const Locale &locale = GetParam();
  std::string line;
  check_word("\xc3\xa9", 0, locale, &line);
  switch (locale.encoding) {
  case TEXT_ASCII:
    EXPECT_NE(line.find("'\\303\\251'"), std::string::npos) << line;
    break;
  case TEXT_SINGLE_BYTE:
    EXPECT_NE(line.find("'\xc3\xa9'"), std::string::npos) << line;
    break;
  case TEXT_UTF8:
    EXPECT_NE(line.find("\xe2\x80\x98\xc3\xa9\xe2\x80\x99"), std::string::npos)
        << line;
    break;
  }
}

// A word that ends inside a character of an encoding whose later bytes
// may be ASCII: every byte from where the character begins is escaped,
// none is written as itself.
TEST(HostileBytes, WordEndsInsideAFourByteCharacter) {
  const struct {
    std::string word, quoted;
  } rows[] = {
      {"\x81\x30", "'\\201\\060'"},
      {"\x81\x30\x81", "'\\201\\060\\201'"},
      {"a\x81\x30", "'a\\201\\060'"},
  };
  for (const auto &row : rows) {
    const ChildSpec spec =
        cond_in_locale({"1", "-eq", row.word}, "zh_CN.GB18030");
    SCOPED_TRACE(show_words(spec.args));
    expect_outcome(run_child(spec), 2,
                   default_prefix(spec) + ": invalid integer " + row.quoted +
                       "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, HostileBytes,
    ::testing::Values(Locale{"C", TEXT_ASCII}, Locale{"C.UTF-8", TEXT_UTF8},
                      Locale{latin1_locale, TEXT_SINGLE_BYTE}),
    [](const ::testing::TestParamInfo<Locale> &info) {
      std::string name;
      for (const char *c = info.param.name; *c; ++c)
        name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });
