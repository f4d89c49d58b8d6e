// Word vectors that nest the grammar deeply, for the tests of the stack
// that an evaluation takes.
#pragma once

#include <string>
#include <vector>

using Words = std::vector<std::string>;

inline void append(Words &words, const Words &more, int times = 1) {
  for (int k = 0; k < times; ++k)
    words.insert(words.end(), more.begin(), more.end());
}

// A group's words are counted up to a ")" among the four after its first,
// so a group that is to nest further needs four words without one: the
// innermost group holds these.
inline const Words &flat_inside() {
  static const Words words = {"x", "-a", "x", "-a", "x"};
  return words;
}

// "(" levels times: every group counts all the words after it, until the
// three-word rule finds no operator in the middle of "(" "(" "(".
inline Words open_groups(int levels) {
  return Words(levels, "(");
}

// Groups around flat_inside that are never closed.
inline Words unclosed_groups(int levels) {
  Words words = open_groups(levels);
  append(words, flat_inside());
  return words;
}

// The same, each group closed: true.
inline Words closed_groups(int levels) {
  Words words = unclosed_groups(levels);
  append(words, {")"}, levels);
  return words;
}

// Each group with a "!" before it: true for an even number of levels.
inline Words negated_groups(int levels) {
  Words words;
  append(words, {"!", "("}, levels);
  append(words, flat_inside());
  append(words, {")"}, levels);
  return words;
}
