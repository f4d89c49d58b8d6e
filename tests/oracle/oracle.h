// A second reading of the command's rules, written as plainly as they
// read and sharing nothing with the command's code but the C library: the
// answer that cond must give for a vector of words. The suites compare
// the command with it on every short vector over a set of tokens, on deep
// nests of groups and, in the fuzzing harness, on arbitrary words.
#pragma once

#include <string>
#include <vector>

struct Answer {
  int status = 0;  // 0, 1 or 2
  std::string err; // all of standard error: "" or one diagnostic line
};

// The answer for cond run with these expression words (entry 0 "cond"),
// in the process's current locale: its collation, white space,
// printability and quotation marks. Catalogues are taken to translate
// nothing, as in every locale whose language has none.
Answer oracle_answer(const std::vector<std::string> &words);

// Every word that the rules give a meaning of its own: "!", "(", ")",
// "-a", "-o" and "-l", the binary operators, then the unary ones, each in
// the order of the tables that read them.
std::vector<std::string> oracle_operator_words();

// Whether the command's status and standard error are those expected.
bool answer_accepts(const Answer &expected, int status, const std::string &err);

// The words, what the rules expect and what cond did, for a failure
// message: bytes outside printable ASCII as octal escapes.
std::string show_difference(const std::vector<std::string> &words,
                            const Answer &expected, int status,
                            const std::string &err);
