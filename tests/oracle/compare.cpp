#include "compare.h"

#include "oracle.h"
#include "run_cond.h"

std::string compare_with_oracle(const std::vector<std::string> &words,
                                locale_t oracle_locale) {
  // The oracle reads in a locale of this thread's own, which leaves the
  // process's locale to the command.
  const locale_t previous = uselocale(oracle_locale);
  const Answer expected = oracle_answer(words);
  uselocale(previous);
  const RunResult r = run_cond(words);
  if (answer_accepts(expected, r.status, r.err) && r.out.empty())
    return "";
  std::string text = show_difference(words, expected, r.status, r.err);
  if (!r.out.empty())
    text += ", and output on standard output";
  return text;
}
