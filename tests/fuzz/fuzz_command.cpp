// The whole command on arbitrary word vectors in several locales, run in
// this process through the exit hook. Input: one byte that picks the
// locale, then the words, separated by NUL bytes.
//
// Every run must end like a run of the real program may end: status 0, 1
// or 2, nothing on standard output, nothing on standard error unless the
// status is 2, and then exactly one line, free of control characters. And
// it must give the answer of the oracle (tests/oracle), the rules read a
// second time: the same status, and the same diagnostic to the byte. None
// of the locales has a catalogue, so every message and mark is the
// untranslated one that the oracle writes.

#include "compare.h"
#include "run_cond.h"
#include "terminal_text.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Locale {
  const char *name;
  TextEncoding encoding;
};

const Locale locales[] = {
    {"C", TEXT_ASCII},
    {"C.UTF-8", TEXT_UTF8},
    {"en_US.UTF-8", TEXT_UTF8},
    {"en_US.ISO-8859-1", TEXT_SINGLE_BYTE},
};

[[noreturn]] void finding(const char *what, const RunResult &r) {
  fprintf(stderr, "finding: %s\nstatus %d\nstdout: %s\nstderr: %s\n", what,
          r.status, r.out.c_str(), r.err.c_str());
  abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("LOCPATH", VARDUNE_TEST_LOCPATH, 1);
  unsetenv("LANG");
  unsetenv("LANGUAGE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const Locale &locale = locales[data[0] % (sizeof locales / sizeof *locales)];
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (size > 1)
    words.push_back(word);

  setenv("LC_ALL", locale.name, 1);
  const RunResult r = run_cond(words);

  if (r.status < 0 || r.status > 2)
    finding("status outside 0 to 2", r);
  if (!r.out.empty())
    finding("output on standard output", r);
  if (r.status != 2) {
    if (!r.err.empty())
      finding("a diagnostic without status 2", r);
  } else {
    if (r.err.empty() || r.err.find('\n') != r.err.size() - 1)
      finding("status 2 without exactly one line on standard error", r);
    if (r.err.compare(0, 6, "cond: ") != 0)
      finding("a diagnostic without the program's name", r);
    if (!terminal_hazard(r.err.substr(0, r.err.size() - 1), locale.encoding)
             .empty())
      finding("a control character in the diagnostic", r);
  }
  const std::string difference = oracle_difference(words, locale.name, r);
  if (!difference.empty()) {
    fprintf(stderr, "finding: not the oracle's answer, LC_ALL=%s\n%s\n",
            locale.name, difference.c_str());
    abort();
  }
  return 0;
}
