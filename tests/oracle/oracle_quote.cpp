#include "oracle_quote.h"

#include <ctype.h>
#include <stdlib.h>
#include <uchar.h>
#include <wctype.h>

namespace {

const std::string left_quote = "\xe2\x80\x98", right_quote = "\xe2\x80\x99";

// The typographic marks where the locale reads their bytes as U+2018,
// apostrophes elsewhere.
bool locale_shows_typographic_marks() {
  mbstate_t state{};
  char32_t c = 0;
  return mbrtoc32(&c, left_quote.data(), 3, &state) == 3 && c == 0x2018;
}

void append_octal(std::string &out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::string oracle_quote(const std::string &word) {
  const bool typographic = locale_shows_typographic_marks();
  const std::string open = typographic ? left_quote : "'";
  const std::string close = typographic ? right_quote : "'";
  const bool single_byte = MB_CUR_MAX == 1;
  std::string out = open;
  size_t i = 0;
  while (i < word.size()) {
    // A closing mark inside the word gets a backslash when it is written
    // as itself, so that it cannot end the quoted text.
    const char *mark_escape =
        word.compare(i, close.size(), close) == 0 ? "\\" : "";
    const unsigned char byte = word[i];
    if (byte >= 0x07 && byte <= 0x0d) {
      out += '\\';
      out += "abtnvfr"[byte - 0x07];
      ++i;
    } else if (byte == '\\') {
      out += "\\\\";
      ++i;
    } else if (byte >= 0x20 && byte <= 0x7e && byte != '@') {
      out += mark_escape;
      out += static_cast<char>(byte);
      ++i;
    } else if (single_byte) {
      if (isprint(byte)) {
        out += mark_escape;
        out += static_cast<char>(byte);
      } else {
        append_octal(out, byte);
      }
      ++i;
    } else {
      mbstate_t state{};
      char32_t c = 0;
      const size_t length =
          mbrtoc32(&c, word.data() + i, word.size() - i, &state);
      if (length == static_cast<size_t>(-1)) {
        append_octal(out, byte);
        ++i;
      } else if (length == static_cast<size_t>(-2)) {
        for (; i < word.size(); ++i)
          append_octal(out, word[i]);
      } else if (length == 0 || length > word.size() - i) {
        abort(); // no NUL inside a word; no character beyond its end
      } else if (iswprint(c)) {
        out += mark_escape;
        out.append(word, i, length);
        i += length;
      } else {
        for (size_t end = i + length; i < end; ++i)
          append_octal(out, word[i]);
      }
    }
  }
  return out + close;
}
