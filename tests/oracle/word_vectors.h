// The word vectors that the oracle's suites compare cond on: every vector
// of a length over a set of tokens, or a fixed sample of them, and deep
// nests of groups.
#pragma once

#include <stddef.h>

#include <random>
#include <string>
#include <vector>

using Tokens = std::vector<std::string>;

// The vectors of one length over tokens, numbered in the order of an
// odometer whose last word turns fastest; part p of n holds the p-th n-th
// of them.
class VectorRange {
public:
  VectorRange(const Tokens &tokens, size_t length, size_t part, size_t parts);
  // Every k-th vector instead, about budget of them, with k prime to the
  // number of tokens so that every word of the vector still takes every
  // token; returns k.
  size_t sample(size_t budget);
  // The next vector into words; false after the last.
  bool next(std::vector<std::string> &words);

private:
  const Tokens &tokens;
  size_t length, index, end, stride = 1;
};

// Words nested depth levels deep: groups, negations and "-a" and "-o"
// chains around a small vector, sometimes with a word missing or one too
// many somewhere.
std::vector<std::string> nested_vector(std::mt19937 &random, int depth);
