/*
 * Generates argument vectors for comparison runs in two ways. A VectorRange treats each vector as
 * a number in base tokens.size(), splits those numbers among parts and decodes them one at a time,
 * so it stores no list. nested_vector instead draws random choices from the caller's generator, so
 * the same generator state yields the same words.
 */
#include "word_vectors.h"

#include <numeric>

// Keeps a reference to tokens, which must outlive the range.
VectorRange::VectorRange(const Tokens &tokens, size_t length, size_t part,
                         size_t parts)
    : tokens(tokens), length(length) {
  size_t total = 1;
  for (size_t k = 0; k < length; ++k)
    total *= tokens.size();
  // The last part takes the remainder: 10 vectors in 3 parts give 0-2, 3-5 and 6-9.
  index = total / parts * part;
  end = part + 1 == parts ? total : total / parts * (part + 1);
}

// Call before next(), with a nonzero budget, since the stride is measured from the current index.
size_t VectorRange::sample(size_t budget) {
  stride = (end - index) / budget;
  if (stride < 1)
    stride = 1;
  // With 6 tokens, a stride of 4 would show the last word only three of them; it becomes 5.
  while (std::gcd(stride, tokens.size()) != 1)
    ++stride;
  return stride;
}

bool VectorRange::next(std::vector<std::string> &words) {
  if (index >= end)
    return false;
  words.resize(length);
  size_t rest = index;
  // The last word is the lowest digit: index 7 over 3 tokens gives tokens 2, 1.
  for (size_t k = length; k-- > 0; rest /= tokens.size()) {
    const std::string &token = tokens[rest % tokens.size()];
    if (words[k] != token)
      words[k] = token;
  }
  index += stride;
  return true;
}

std::vector<std::string> nested_vector(std::mt19937 &random, int depth) {
  using Words = std::vector<std::string>;
  // Terms for the innermost level, the last two of them invalid.
  static const Words terms[] = {
      {"x"},
      {""},
      {"-n", "x"},
      {"-z", "x"},
      {"x", "=", "x"},
      {"!", "-n", ""},
      {"0", "-lt", "-1"},
      {"(", "x", ")"},
      {"-l", "x", "-eq", "1"},
      {"1", "-lt", "x"},
      {"-q", "x"},
  };
  static const Words stray_words = {"!", "(", ")", "-a", "-o", "x", ""};
  // Each level's words before and after the level inside it.
  static const struct {
    Words before, after;
  } levels[] = {
      {{"("}, {")"}},
      {{"!", "("}, {")"}},
      {{"x", "-a", "("}, {")"}},
      {{"("}, {")", "-o", ""}},
      {{"", "-o", "!", "("}, {")"}},
      {{"!", "!", "("}, {")", "-a", "x"}},
  };
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto append = [](Words &words, const Words &more) {
    words.insert(words.end(), more.begin(), more.end());
  };

  std::vector<size_t> chosen(depth);
  for (auto &level : chosen)
    level = pick(std::size(levels));
  Words words;
  for (size_t level : chosen)
    append(words, levels[level].before);
  // Two or three terms, then four words without a ")", so that each group
  // around them is read whole, not counted short.
  append(words, terms[pick(std::size(terms) - 2 * (pick(4) != 0))]);
  for (size_t k = 1 + pick(2); k > 0; --k) {
    words.push_back(pick(2) ? "-a" : "-o");
    append(words, terms[pick(std::size(terms) - 2)]);
  }
  append(words, {"-a", "x", "-o", ""});
  // Closes the innermost level first, mirroring the order of the openings.
  for (size_t k = chosen.size(); k-- > 0;)
    append(words, levels[chosen[k]].after);
  // Six draws in eight leave the words intact.
  switch (pick(8)) {
  case 0:
    words.erase(words.begin() + pick(words.size()));
    break;
  case 1:
    words.insert(words.begin() + pick(words.size() + 1),
                 stray_words[pick(stray_words.size())]);
    break;
  }
  return words;
}
