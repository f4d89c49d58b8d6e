// Message lookup: the locale set up on first need, and translations used
// as formats only when their conversions are those of their message ids.
#include "locale_on_demand.h"
#include "message_lookup.h"

#include "forked.h"
#include "test_locales.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

namespace {

const char *const catalogs = VARDUNE_BINARY_DIR "/test-catalogs";

class MessageFormat : public LocaleTest {
protected:
  void SetUp() override {
    LocaleTest::SetUp();
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
      GTEST_SKIP() << "no German locale";
    bindtextdomain("formats-test", catalogs);
    textdomain("formats-test");
  }
  void TearDown() override {
    textdomain("messages");
    LocaleTest::TearDown();
  }
};

TEST_F(MessageFormat, TranslationOnlyWithTheSameConversions) {
  const struct {
    const char *msgid;
    const char *expected; // nullptr: the message id itself
  } cases[] = {
      {"invalid integer %s", "ungültige Zahl %s"},
      {"%s expected, found %s", "%s erwartet, %s gefunden"},
      // "%%" is a percent sign, no conversion.
      {"no conversions", "keine Umwandlung, 100%% sicher"},
      {"percent before %s", "Prozent vor %%%s"},
      {"writes through %n", nullptr},
      // Another conversion where "%s" stands.
      {"count %s", nullptr},
      {"decimal %s", nullptr},
      {"character %s", nullptr},
      {"padded %s", nullptr},
      {"one more %s", nullptr},
      {"positional %s", nullptr},
      {"wide %s", nullptr},
      {"width %s", nullptr},
      {"one %s fewer", nullptr},
      {"stray percent %s", nullptr},
      {"a percent sign", nullptr},
      // No translation at all.
      {"untranslated %s", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.msgid);
    // The catalogue does translate all but the last.
    const bool translated = std::string(c.msgid) != "untranslated %s";
    EXPECT_EQ(message_text(nullptr, c.msgid) != c.msgid, translated);
    EXPECT_STREQ(message_format(c.msgid), c.expected ? c.expected : c.msgid);
  }
}

// The C library puts a question mark for each character that the
// locale's encoding lacks; a translation so converted is not used.
TEST_F(MessageFormat, TranslationThatLostCharactersIsNotUsed) {
  EXPECT_STREQ(message_format("not in Latin-1 %s"), "日本語 %s");
  ASSERT_NE(setlocale(LC_CTYPE, "en_US.ISO-8859-1"), nullptr);
  EXPECT_STREQ(message_format("not in Latin-1 %s"), "not in Latin-1 %s");
  EXPECT_STREQ(message_text(nullptr, "not in Latin-1 %s"), "not in Latin-1 %s");
  // Converted whole, a translation stays, also with question marks of its
  // own, as many as its message id has.
  EXPECT_STREQ(message_format("invalid integer %s"), "ung\xfcltige Zahl %s");
  EXPECT_STREQ(message_format("asked %s?"), "gefragt: %s?");
}

// A question mark of the translation's own, beyond those of its message
// id, cannot be told from a lost character: the translation is not used,
// even where the encoding holds all of it.
TEST_F(MessageFormat, TranslationWithAQuestionMarkOfItsOwnIsNotUsed) {
  ASSERT_STREQ(dcgettext(nullptr, "is %s a number", LC_MESSAGES),
               "ist %s eine Zahl?");
  EXPECT_STREQ(message_format("is %s a number"), "is %s a number");
  EXPECT_STREQ(message_text(nullptr, "is %s a number"), "is %s a number");
}

// defer_locale sets nothing up; the locale comes from the environment when
// first needed, the domains when a message is first needed, as main would
// have set them at start.
TEST(LocaleOnDemand, SetUpAtTheFirstLookup) {
  prepare_test_locales();
  const ChildResult r = run_forked([] {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    defer_locale("formats-test", catalogs);
    note(std::string("before: ") + setlocale(LC_ALL, nullptr));
    need_locale();
    note(std::string("locale: ") + setlocale(LC_ALL, nullptr));
    note(std::string("default domain: ") + textdomain(nullptr));
    need_messages();
    note(std::string("default domain: ") + textdomain(nullptr));
    note(message_format("invalid integer %s"));
    // Later calls change nothing.
    setlocale(LC_ALL, "C");
    need_locale();
    note(std::string("again: ") + setlocale(LC_ALL, nullptr));
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.notes, "before: C\n"
                     "locale: de_DE.UTF-8\n"
                     "default domain: messages\n"
                     "default domain: formats-test\n"
                     "ungültige Zahl %s\n"
                     "again: C\n");
}

// Without defer_locale, a program's own locale stays as it set it.
TEST(LocaleOnDemand, NothingDeferredChangesNothing) {
  prepare_test_locales();
  const ChildResult r = run_forked([] {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    need_messages();
    message_text("oxbase", "write error");
    note(setlocale(LC_ALL, nullptr));
    note(textdomain(nullptr));
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.notes, "C\nmessages\n");
}

} // namespace
