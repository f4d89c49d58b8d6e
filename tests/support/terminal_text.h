// Whether a text that the command writes could change a terminal's state:
// the check behind the suites' and the fuzzing harness's claim that no
// word quoted in a diagnostic can move the cursor, change colours or set
// a title.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

enum TextEncoding {
  TEXT_ASCII,       // the "C" locale: every byte above 0x7F is escaped
  TEXT_SINGLE_BYTE, // such as ISO-8859-1: 0xA0 and above are characters
  TEXT_UTF8,
};

// Decodes the UTF-8 character at text[i] strictly and moves i past it;
// false for an invalid, overlong, surrogate or cut-short sequence.
inline bool next_utf8(const std::string &text, size_t &i, uint32_t &c) {
  const unsigned char b = text[i];
  int more;
  uint32_t min;
  if (b < 0x80) {
    c = b, more = 0, min = 0;
  } else if ((b & 0xe0) == 0xc0) {
    c = b & 0x1f, more = 1, min = 0x80;
  } else if ((b & 0xf0) == 0xe0) {
    c = b & 0x0f, more = 2, min = 0x800;
  } else if ((b & 0xf8) == 0xf0) {
    c = b & 0x07, more = 3, min = 0x10000;
  } else {
    return false;
  }
  ++i;
  for (int k = 0; k < more; ++k, ++i) {
    if (i >= text.size() || (text[i] & 0xc0) != 0x80)
      return false;
    c = c << 6 | (text[i] & 0x3f);
  }
  return c >= min && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

// What a terminal takes for a control: C0, DEL and C1.
inline bool is_terminal_control(uint32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// "" when text holds nothing of the kind, else what it holds, and where.
inline std::string terminal_hazard(const std::string &text,
                                   TextEncoding encoding) {
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    uint32_t c = static_cast<unsigned char>(text[i]);
    if (encoding == TEXT_UTF8) {
      if (!next_utf8(text, i, c))
        return "invalid UTF-8 at byte " + std::to_string(at);
    } else {
      ++i;
      if (encoding == TEXT_ASCII && c >= 0x80)
        return "byte " + std::to_string(c) + " at " + std::to_string(at);
    }
    if (is_terminal_control(c))
      return "control " + std::to_string(c) + " at byte " + std::to_string(at);
  }
  return "";
}
