#include "catalogue_binding.h"

#include "catalogue_file.h"

#include <fcntl.h>
#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// How the C library finds a catalogue: it takes the names in LANGUAGE (a
// list separated by colons; used unless the locale is "C") and the name of
// the LC_MESSAGES locale, replaces a name listed in its alias file by the
// listed value, splits it into language_territory.codeset@modifier and
// tries dir/NAME/LC_MESSAGES/domain.mo for the name and for every shorter
// form, the codeset also in its normalised spelling. Every one of those
// files is checked, more than it may open in the end but never fewer.

namespace {

// Never a directory, so that nothing can be found below it.
const char no_catalogues[] = "/dev/null";
const char alias_file[] = "/usr/share/locale/locale.alias";

struct PendingDomain {
  const char *domain;
  const char *dir;
};

// Domains recorded by bind_message_domain and not bound yet, and which of
// them have a damaged catalogue among the files checked so far.
PendingDomain pending_domains[4];
bool pending_damaged[4];
int pending_count = 0;

struct Text {
  const char *start;
  size_t length;
};

// Appends piece to the path; false when the path would not fit.
bool append_text(char *path, size_t *used, const Text &piece) {
  if (*used + piece.length >= PATH_MAX)
    return false;
  memcpy(path + *used, piece.start, piece.length);
  *used += piece.length;
  return true;
}

// The catalogue files of one form of a name, one per pending domain. A path
// too long to open cannot be loaded by the C library either.
void check_form(const Text *parts, int count) {
  for (int k = 0; k < pending_count; ++k) {
    if (pending_damaged[k])
      continue;
    const PendingDomain &pending = pending_domains[k];
    char path[PATH_MAX];
    size_t used = 0;
    bool fits = append_text(path, &used, {pending.dir, strlen(pending.dir)}) &&
                append_text(path, &used, {"/", 1});
    for (int part = 0; fits && part < count; ++part)
      fits = append_text(path, &used, parts[part]);
    fits = fits && append_text(path, &used, {"/LC_MESSAGES/", 13}) &&
           append_text(path, &used, {pending.domain, strlen(pending.domain)}) &&
           append_text(path, &used, {".mo", 3});
    if (!fits)
      continue;
    path[used] = '\0';
    pending_damaged[k] = !catalogue_file_is_harmless(path);
  }
}

// The codeset (with its ".") as the C library normalises it, with the
// character classes of the "C" locale: letters in lower case and digits
// kept, the rest dropped, "iso" before a result without letters.
size_t normalise_codeset(const Text *codeset, char *out, size_t size) {
  size_t used = 1;
  bool letters = false;
  for (size_t k = 1; k < codeset->length; ++k) {
    char c = codeset->start[k];
    const bool upper = c >= 'A' && c <= 'Z';
    const bool letter = upper || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9'))
      continue;
    if (used + 4 >= size)
      return 0;
    letters = letters || letter;
    out[used++] = upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (letters) {
    out[0] = '.';
    return used;
  }
  memmove(out + 4, out + 1, used - 1);
  memcpy(out, ".iso", 4);
  return used + 3;
}

// The text from *p up to the first of stops or end; *p moves past it.
Text span_until(const char **p, const char *end, const char *stops) {
  const char *from = *p;
  while (*p != end && !strchr(stops, **p))
    ++*p;
  return {from, static_cast<size_t>(*p - from)};
}

// Every form of one name: language, then an optional _territory, .codeset
// (as written or normalised) and @modifier.
void check_name(Text name) {
  if (name.length == 0 || (name.length == 1 && name.start[0] == 'C') ||
      (name.length == 5 && memcmp(name.start, "POSIX", 5) == 0))
    return;
  const char *end = name.start + name.length;
  const char *p = name.start;
  const Text language = span_until(&p, end, "_.@");
  const Text territory =
      p != end && *p == '_' ? span_until(&p, end, ".@") : Text{p, 0};
  const Text codeset =
      p != end && *p == '.' ? span_until(&p, end, "@") : Text{p, 0};
  const Text modifier = Text{p, static_cast<size_t>(end - p)};
  // An empty codeset is not normalised. One too long for this buffer would
  // make a path too long to open.
  char normalised_text[PATH_MAX];
  const Text normalised = {
      normalised_text,
      codeset.length > 1
          ? normalise_codeset(&codeset, normalised_text, sizeof normalised_text)
          : 0};

  // The normalised spelling only where it differs. The parts together are
  // the whole name, so the longest form is the name itself.
  const bool distinct =
      normalised.length != codeset.length ||
      memcmp(normalised.start, codeset.start, codeset.length) != 0;
  const Text *codesets[] = {nullptr, &codeset,
                            distinct ? &normalised : nullptr};
  for (int with_territory = 0; with_territory < 2; ++with_territory)
    for (int spelling = 0; spelling < 3; ++spelling)
      for (int with_modifier = 0; with_modifier < 2; ++with_modifier) {
        const Text *set = codesets[spelling];
        if ((with_territory && !territory.length) ||
            (spelling && (!set || !set->length)) ||
            (with_modifier && !modifier.length))
          continue;
        Text parts[4] = {language};
        int count = 1;
        if (with_territory)
          parts[count++] = territory;
        if (set)
          parts[count++] = *set;
        if (with_modifier)
          parts[count++] = modifier;
        check_form(parts, count);
      }
}

// The white space that separates the alias file's words.
bool is_alias_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The name and whatever the alias file makes of it. The file is matched
// as the C library matches it: a word and its value on a line, the word
// compared without regard to case, "#" starting a comment.
void check_name_and_aliases(Text name, const char *aliases,
                            size_t aliases_size) {
  if (name.length == 0)
    return;
  check_name(name);
  const char *p = aliases;
  const char *const end = aliases + aliases_size;
  while (p != end) {
    while (p != end && is_alias_space(*p))
      ++p;
    const char *line_end = static_cast<const char *>(memchr(p, '\n', end - p));
    if (!line_end)
      line_end = end;
    // Most lines differ at once; only a line whose word is as long as the
    // name is read on.
    const char *word_end = p;
    while (word_end != line_end && !is_alias_space(*word_end))
      ++word_end;
    if (static_cast<size_t>(word_end - p) == name.length && *p != '#' &&
        strncasecmp(p, name.start, name.length) == 0) {
      const char *value = word_end;
      while (value != line_end && is_alias_space(*value))
        ++value;
      const char *value_end = value;
      while (value_end != line_end && !is_alias_space(*value_end))
        ++value_end;
      if (value_end != value)
        check_name({value, static_cast<size_t>(value_end - value)});
    }
    p = line_end;
  }
}

// Checks and binds the recorded domains.
void settle_message_domains() {
  if (pending_count == 0)
    return;
  const char *locale = setlocale(LC_MESSAGES, nullptr);
  // In the "C" locale the C library looks nothing up, LANGUAGE or not.
  if (locale && strcmp(locale, "C") != 0) {
    // The alias file is mapped for the check only; without one, no name
    // has an alias.
    const char *aliases = "";
    size_t aliases_size = 0;
    void *map = MAP_FAILED;
    const int fd = open(alias_file, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0) {
      map = mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        aliases = static_cast<const char *>(map);
        aliases_size = status.st_size;
      }
    }
    if (fd >= 0)
      close(fd);

    check_name_and_aliases({locale, strlen(locale)}, aliases, aliases_size);
    const char *list = getenv("LANGUAGE");
    while (list && *list) {
      const char *colon = strchrnul(list, ':');
      check_name_and_aliases({list, static_cast<size_t>(colon - list)}, aliases,
                             aliases_size);
      list = *colon ? colon + 1 : colon;
    }
    if (map != MAP_FAILED)
      munmap(map, aliases_size);
  }

  for (int k = 0; k < pending_count; ++k)
    bindtextdomain(pending_domains[k].domain,
                   pending_damaged[k] ? no_catalogues : pending_domains[k].dir);
  pending_count = 0;
}

} // namespace

void bind_message_domain(const char *domain, const char *dir) {
  if (pending_count ==
      static_cast<int>(sizeof pending_domains / sizeof pending_domains[0]))
    settle_message_domains();
  pending_damaged[pending_count] = false;
  pending_domains[pending_count++] = {domain, dir};
}

const char *message_text(const char *domain, const char *msgid) {
  settle_message_domains();
  return dcgettext(domain, msgid, LC_MESSAGES);
}
