// One word vector, run by cond and read by the oracle in the same locale.
#pragma once

#include <locale.h>

#include <string>
#include <vector>

// "" when cond gives the oracle's answer, with nothing on standard output;
// otherwise both answers. cond takes its locale from LC_ALL, which must
// name the locale that the oracle reads in.
std::string compare_with_oracle(const std::vector<std::string> &words,
                                locale_t oracle_locale);
