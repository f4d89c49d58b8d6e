// The texts that the suites expect and show: a word quoted as a
// diagnostic quotes it, a message filled with quoted words, and words made
// readable for a failure message.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

// The quoted form of a word in a diagnostic, for words of ASCII only: the
// locale's marks around it, control characters as escapes. Anything the
// tests do not need (marks or backslashes inside, other bytes) is refused,
// so that a row cannot silently expect a wrong text.
inline std::string quoted(const std::string &word, const std::string &locale) {
  const bool utf8 = locale.find("UTF-8") != std::string::npos;
  std::string text = utf8 ? "\xe2\x80\x98" : "'";
  for (unsigned char c : word) {
    static const char letters[] = "abtnvfr";
    if (c >= 0x07 && c <= 0x0d) {
      text += '\\';
      text += letters[c - 0x07];
    } else if (c < 0x20 || c == 0x7f) {
      char octal[5];
      snprintf(octal, sizeof octal, "\\%03o", c);
      text += octal;
    } else if (c >= 0x80 || c == '\'' || c == '\\') {
      ADD_FAILURE() << "no reference quoting for the word " << word;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + (utf8 ? "\xe2\x80\x99" : "'");
}

// format with each "%s" replaced by the next word, quoted.
inline std::string fill_message(const std::string &format,
                                const std::vector<std::string> &words,
                                const std::string &locale) {
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%s") == 0 && next < words.size()) {
      text += quoted(words[next++], locale);
      ++i;
    } else {
      text += format[i];
    }
  }
  EXPECT_EQ(next, words.size()) << "placeholders of " << format;
  return text;
}

// The words, each in brackets, with control and non-ASCII bytes in hex.
inline std::string show_words(const std::vector<std::string> &words) {
  std::string text;
  for (const auto &w : words) {
    text += text.empty() ? "[" : " [";
    for (unsigned char c : w) {
      if (c < 0x20 || c >= 0x7f) {
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        text += hex;
      } else {
        text += static_cast<char>(c);
      }
    }
    text += "]";
  }
  return text;
}
