// A word as a diagnostic shows it, read from the rules of the message
// style alone: the locale's marks around it, backslash and octal escapes
// for what a terminal must not receive as it is.
#pragma once

#include <string>

// In the current locale, with an untranslated catalogue.
std::string oracle_quote(const std::string &word);
