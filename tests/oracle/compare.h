// A run of cond against the oracle's answer for the same words.
#pragma once

#include "exit_hook.h"

#include <string>
#include <vector>

// "" when cond's run r on words gave the oracle's answer, with nothing on
// standard output; otherwise both answers. The oracle reads in the locale
// named locale, which must be the one that cond took from LC_ALL; it is
// the process's locale afterwards.
std::string oracle_difference(const std::vector<std::string> &words,
                              const char *locale, const RunResult &r);
