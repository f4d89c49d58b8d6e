// quote_buffer in every style, with any flags, escape set, caller marks,
// locale and buffer size: the bounded-output contract. The result does not
// depend on the size; nothing is written at or past the size; the NUL
// stands right after the quoted form exactly when it fits; a smaller
// buffer holds a prefix of what a large one holds.

#include "quote_engine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const char *const locales[] = {"C", "C.UTF-8", "en_US.UTF-8",
                               "en_US.ISO-8859-1"};

[[noreturn]] void finding(const char *what, uint32_t size) {
  fprintf(stderr, "finding: %s (size %u)\n", what, size);
  abort();
}

const unsigned char canary = 0xa5;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("LOCPATH", VARDUNE_TEST_LOCPATH, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int32_t style =
      input.ConsumeIntegralInRange<int32_t>(QS_VERBATIM, QS_CALLER_MARKS);
  const int32_t flags = input.ConsumeIntegral<int32_t>();
  const char *locale = input.PickValueInArray(locales);
  if (!setlocale(LC_ALL, locale))
    setlocale(LC_ALL, "C");

  uint32_t escape_words[8] = {};
  const bool has_escape_set = input.ConsumeBool();
  if (has_escape_set)
    for (auto &w : escape_words)
      w = input.ConsumeIntegral<uint32_t>();
  const uint32_t *escape_set = has_escape_set ? escape_words : nullptr;

  const std::string open_mark = input.ConsumeRandomLengthString(8);
  const std::string close_mark = input.ConsumeRandomLengthString(8);
  const uint32_t sizes[] = {input.ConsumeIntegralInRange<uint32_t>(0, 64),
                            input.ConsumeIntegral<uint32_t>() % 4096};
  std::string text = input.ConsumeRemainingBytesAsString();
  text = text.c_str(); // a NUL ends the text

  auto quote = [&](char *buffer, uint32_t n, const uint32_t *set) {
    return quote_buffer(buffer, n, text.c_str(), style, flags, set,
                        open_mark.c_str(), close_mark.c_str());
  };

  // Size 0 and no buffer: nothing is written, the length is told.
  const uint32_t length = quote(nullptr, 0, escape_set);

  // Room for everything, and a canary after it.
  std::vector<char> full(size_t{length} + 1 + 16, static_cast<char>(canary));
  if (quote(full.data(), length + 1, escape_set) != length)
    finding("length depends on the size", length + 1);
  if (full[length] != '\0' || strlen(full.data()) != length)
    finding("no NUL right after the quoted form", length + 1);
  for (size_t k = length + 1; k < full.size(); ++k)
    if (static_cast<unsigned char>(full[k]) != canary)
      finding("written past the size", length + 1);

  // The same again gives the same; an empty escape set is no escape set.
  std::vector<char> again(size_t{length} + 1);
  const uint32_t none[8] = {};
  quote(again.data(), length + 1, has_escape_set ? escape_set : none);
  if (memcmp(again.data(), full.data(), length + 1) != 0)
    finding("a second call, or an empty escape set, changed the output",
            length + 1);

  // Buffers that are too small, exact, or larger: a prefix, and the NUL
  // exactly when it fits. Each buffer is allocated at its size, so that
  // the address sanitizer sees any write past it, and checked for bytes
  // written where nothing was due.
  const uint32_t tries[] = {
      sizes[0],  sizes[1], length, length + 1, length > 0 ? length - 1 : 0,
      length + 2};
  for (uint32_t n : tries) {
    std::vector<char> exact(n);
    if (quote(n ? exact.data() : nullptr, n, escape_set) != length)
      finding("length depends on the size", n);
    std::vector<char> marked(size_t{n} + 16, static_cast<char>(canary));
    quote(marked.data(), n, escape_set);
    const size_t kept = n < length ? n : length;
    if (kept > 0 && (memcmp(marked.data(), full.data(), kept) != 0 ||
                     memcmp(exact.data(), full.data(), kept) != 0))
      finding("a small buffer is no prefix of the full output", n);
    if (length < n && (marked[length] != '\0' || exact[length] != '\0'))
      finding("no NUL although it fits", n);
    for (size_t k = kept + (length < n ? 1 : 0); k < marked.size(); ++k)
      if (static_cast<unsigned char>(marked[k]) != canary)
        finding(k < n ? "written after the NUL" : "written past the size", n);
  }
  return 0;
}
