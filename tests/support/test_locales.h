// The locales and the message catalogue that the unit tests select
// in-process. Needs VARDUNE_TEST_LOCPATH and VARDUNE_BINARY_DIR, which the
// build defines for every test program.
#pragma once

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

// Makes the generated locales reachable also when the program runs outside
// ctest, and keeps a LANGUAGE of the caller's from choosing the catalogue.
inline void prepare_test_locales() {
  setenv("LOCPATH", VARDUNE_TEST_LOCPATH, 0);
  unsetenv("LANGUAGE");
}

// Messages in German, from the test catalogue of the "oxbase" domain,
// which translates the quotation marks to "<<" and ">>" and the other
// texts into formats with conversions. The character-type locale stays
// as it is. False when the German locale is missing.
inline bool use_test_catalogue() {
  prepare_test_locales();
  if (!setlocale(LC_MESSAGES, "de_DE.UTF-8"))
    return false;
  bindtextdomain("oxbase", VARDUNE_BINARY_DIR "/test-catalogs");
  return true;
}

#include <gtest/gtest.h>

// For in-process cases that switch locales: each starts with the test
// locales reachable and ends back in "C", the test catalogue unbound.
class LocaleTest : public testing::Test {
protected:
  void SetUp() override {
    prepare_test_locales();
  }
  void TearDown() override {
    setlocale(LC_ALL, "C");
    bindtextdomain("oxbase", "/nonexistent");
  }
  static void use(const char *locale) {
    ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
  }
};
