#include "compare.h"

#include "oracle.h"

#include <locale.h>
#include <stdlib.h>

std::string oracle_difference(const std::vector<std::string> &words,
                              const char *locale, const RunResult &r) {
  // Not a locale object of the oracle's own: newlocale keeps a copy of
  // LOCPATH for good, which the leak checkers report.
  if (!setlocale(LC_ALL, locale))
    abort();
  const Answer expected = oracle_answer(words);
  if (answer_accepts(expected, r.status, r.err) && r.out.empty())
    return "";
  std::string text = show_difference(words, expected, r.status, r.err);
  if (!r.out.empty())
    text += ", and output on standard output";
  return text;
}
