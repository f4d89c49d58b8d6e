// The integer operands against the oracle's reading of them
// (tests/oracle/oracle_integers.h): which words are integers, where their
// text starts, and how two of them, or a length and an integer, compare.
// Invalid words end the process in the program; here they end a run of the exit
// hook, with the program's message. Input: two words separated by a NUL byte.

#include "exit_hook.h"
#include "integers.h"
#include "oracle_integers.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

[[noreturn]] void finding(const char *what, const std::string &a,
                          const std::string &b) {
  fprintf(stderr, "finding: %s\na: \"%s\"\nb: \"%s\"\n", what, a.c_str(),
          b.c_str());
  abort();
}

int sign(int v) {
  return (v > 0) - (v < 0);
}

// Exact arithmetic where it reaches: magnitudes of up to 36 digits.
bool small_value(const Decimal &n, __int128 *value) {
  if (n.digits.size() > 36)
    return false;
  __int128 v = 0;
  for (char c : n.digits)
    v = v * 10 + (c - '0');
  *value = n.negative ? -v : v;
  return true;
}

// The program's verdict on a word; the integer text when it is one.
const char *program_parse(const std::string &word, RunResult *rejected) {
  const char *text = nullptr;
  const RunResult r = run_as_process([&] {
    text = parse_integer_operand(word.c_str());
    return 0;
  });
  if (r.status == 0 && r.err.empty())
    return text;
  *rejected = r;
  return nullptr;
}

void check_word(const std::string &word, const std::string &other, bool valid,
                const Decimal &n, const char **text) {
  RunResult rejected;
  *text = program_parse(word, &rejected);
  if (valid != (*text != nullptr))
    finding(valid ? "a valid integer rejected" : "an invalid word accepted",
            word, other);
  if (*text && *text != word.c_str() + n.text_start)
    finding("the integer text starts elsewhere", word, other);
  if (!*text && (rejected.status != 2 ||
                 rejected.err.find("invalid integer ") == std::string::npos ||
                 rejected.err.find('\n') != rejected.err.size() - 1))
    finding("a rejection without its one diagnostic and status 2", word, other);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const size_t cut = input.find('\0');
  const std::string a = input.substr(0, cut);
  const std::string b = cut == std::string::npos
                            ? "0"
                            : std::string(input.substr(cut + 1).c_str());

  Decimal na, nb;
  const bool a_valid = read_decimal(a, na), b_valid = read_decimal(b, nb);
  const char *ta, *tb;
  // The words must outlive the texts, which point into them.
  check_word(a, b, a_valid, na, &ta);
  check_word(b, a, b_valid, nb, &tb);

  // Lengths: the decimal byte count, compared as any integer text is.
  char buffer[LENGTH_TEXT_SIZE];
  const char *la = length_operand_text(a.c_str(), buffer);
  if (std::to_string(a.size()) != la)
    finding("a wrong length text", a, b);
  const Decimal length = length_decimal(a.size());

  if (ta && tb) {
    const int c = sign(compare_decimal_strings(ta, tb));
    if (c != sign(compare_decimals(na, nb)))
      finding("the comparison disagrees with the oracle", a, b);
    if (sign(compare_decimal_strings(tb, ta)) != -c)
      finding("the comparison is not antisymmetric", a, b);
    if (compare_decimal_strings(ta, ta) != 0)
      finding("an integer differs from itself", a, b);
    __int128 va, vb;
    if (small_value(na, &va) && small_value(nb, &vb) &&
        c != (va > vb) - (va < vb))
      finding("the comparison disagrees with exact arithmetic", a, b);
    // Every zero is every other zero.
    for (const char *zero : {"0", "-0", "000", "-000"})
      if ((compare_decimal_strings(ta, zero) == 0) != na.digits.empty())
        finding("a zero compares wrongly", a, zero);
  }
  if (tb) {
    const int c = sign(compare_decimal_strings(la, tb));
    if (c != sign(compare_decimals(length, nb)) ||
        sign(compare_decimal_strings(tb, la)) != -c)
      finding("a length compares wrongly", a, b);
  }
  return 0;
}
