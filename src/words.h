// What a word is, told by its bytes alone.
#pragma once

#include <stddef.h>

// Whether word is exactly text; a longer word that begins with it is not.
// Every word passes through here, so the comparison is written out byte
// by byte, NUL included, for the compiler to unroll against the literal;
// it stops at the first difference, so it never reads past word's NUL.
template <size_t N>
inline bool word_is(const char *word, const char (&text)[N]) {
  for (size_t k = 0; k < N; ++k)
    if (word[k] != text[k])
      return false;
  return true;
}

// A word of exactly two characters that begins with "-": a unary operator
// if anything.
inline bool looks_like_unary(const char *word) {
  return word[0] == '-' && word[1] != '\0' && word[2] == '\0';
}
