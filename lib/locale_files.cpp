#include "locale_files.h"

#include "grow_block.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>

// The categories that setlocale(LC_ALL, "") loads, by the variables that
// name their locales. Each one's file has the variable's name, but for
// LC_MESSAGES. The names are arrays, not pointers: a table of pointers
// costs every run a relocation each at start.
static const char categories[][sizeof "LC_IDENTIFICATION"] = {
    "LC_CTYPE",    "LC_NUMERIC",   "LC_TIME",        "LC_COLLATE",
    "LC_MONETARY", "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",
    "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};
static const char messages_file[] = "/SYS_LC_MESSAGES";

// The C library's own directory, which it reads after those of LOCPATH.
static const char default_locale_dir[] = "/usr/lib/locale";
static const size_t longest_file =
    sizeof "LC_MESSAGES" + sizeof messages_file - 2;
// The longest name the C library accepts.
static const size_t longest_name = 255;

// A locale name, language[_territory][.codeset][@modifier]: where each
// part starts, at its separator, or null for a part that is not there.
struct NameParts {
  const char *language, *territory, *codeset, *modifier;
};

// Bytes are copied up to a byte of stops or the end of the text, never by
// a count: a copy by a count becomes a call of memcpy, and each function
// that the program imports costs every run its binding at start.
static char *append(char *out, const char *text, const char *stops) {
  while (*text && !strchr(stops, *text))
    *out++ = *text++;
  return out;
}

// The bytes before the first byte of stops or the end.
static size_t span(const char *text, const char *stops) {
  size_t n = 0;
  while (text[n] && !strchr(stops, text[n]))
    ++n;
  return n;
}

static const char *find_part(const char *rest, char separator) {
  return *rest == separator ? rest : nullptr;
}

// The C library takes no name with a "/".
static bool split_name(const char *name, NameParts *parts) {
  if (strlen(name) > longest_name || strchr(name, '/'))
    return false;
  const char *rest = name + span(name, "_.@");
  parts->language = name;
  parts->territory = find_part(rest, '_');
  rest += span(rest, ".@");
  parts->codeset = find_part(rest, '.');
  rest += span(rest, "@");
  parts->modifier = find_part(rest, '@');
  return true;
}

// The codeset as the C library normalises it: its ASCII letters in lower
// case and its digits, with "iso" before a codeset of digits only. At
// most 3 bytes longer than the codeset.
static char *append_normal_codeset(char *out, const char *codeset) {
  *out++ = '.';
  bool letters = false;
  for (const char *c = codeset + 1; *c && *c != '@'; ++c)
    letters = letters || ((*c | 0x20) >= 'a' && (*c | 0x20) <= 'z');
  if (!letters)
    out = append(out, "iso", "");
  for (const char *c = codeset + 1; *c && *c != '@'; ++c) {
    if ((*c | 0x20) >= 'a' && (*c | 0x20) <= 'z')
      *out++ = static_cast<char>(*c | 0x20);
    else if (*c >= '0' && *c <= '9')
      *out++ = *c;
  }
  return out;
}

// The parts of a spelling, as bits: the C library tries the spellings
// from all the parts down, dropping the normalised codeset first and the
// modifier last.
enum { WITH_MOD = 8, WITH_TERRITORY = 4, WITH_CODESET = 2, WITH_NORMAL = 1 };

// Whether the spelling of the name with the parts of mask has them all.
static bool has_parts(const NameParts &parts, int mask) {
  return !((mask & WITH_CODESET) && (mask & WITH_NORMAL)) &&
         (!(mask & WITH_TERRITORY) || parts.territory) &&
         (!(mask & (WITH_CODESET | WITH_NORMAL)) || parts.codeset) &&
         (!(mask & WITH_MOD) || parts.modifier);
}

// The name with the parts of mask.
static char *append_spelling(char *out, const NameParts &parts, int mask) {
  out = append(out, parts.language, "_.@");
  if (mask & WITH_TERRITORY)
    out = append(out, parts.territory, ".@");
  if (mask & WITH_CODESET)
    out = append(out, parts.codeset, "@");
  if (mask & WITH_NORMAL)
    out = append_normal_codeset(out, parts.codeset);
  if (mask & WITH_MOD)
    out = append(out, parts.modifier, "");
  return out;
}

// The size of the first file of the category found for the name, the most
// specific spelling first, in the first directory that has one; -1 when there
// is none. path has room for the longest directory and what follows it.
static long long first_file_size(const NameParts &parts, const char *category,
                                 const char *locpath, char *path) {
  const char *const searched[] = {locpath, default_locale_dir};
  for (const char *dirs : searched) {
    for (const char *dir = dirs; *dir;) {
      const size_t length = span(dir, ":");
      for (int mask = 15; length != 0 && mask >= 0; --mask) {
        if (!has_parts(parts, mask))
          continue;
        char *end = append(path, dir, ":");
        *end++ = '/';
        end = append_spelling(end, parts, mask);
        *end++ = '/';
        end = append(end, category, "");
        if (strcmp(category, "LC_MESSAGES") == 0)
          end = append(end, messages_file, "");
        *end = '\0';
        struct stat status;
        if (stat(path, &status) == 0 && S_ISREG(status.st_mode))
          return status.st_size;
      }
      dir += length;
      if (*dir == ':')
        ++dir;
    }
  }
  return -1;
}

static const char *nonempty_variable(const char *name) {
  const char *value = getenv(name);
  return value && *value ? value : nullptr;
}

// The C library reads no LOCPATH in a program run with privileges, and
// an empty one is none.
static const char *locale_path() {
  const char *locpath = getauxval(AT_SECURE) ? nullptr : getenv("LOCPATH");
  return locpath ? locpath : "";
}

bool locale_archive_read() {
  struct stat status;
  return locale_path()[0] == '\0' &&
         stat("/usr/lib/locale/locale-archive", &status) == 0;
}

// The path is built on the heap: this runs where the address space may be
// used up, when the stack may have no page more to give.
size_t locale_file_bytes() {
  const char *locpath = locale_path();
  const size_t longest_dir = strlen(locpath) > sizeof default_locale_dir
                                 ? strlen(locpath)
                                 : sizeof default_locale_dir;
  char *path = static_cast<char *>(
      grow_block(nullptr, longest_dir + longest_name + longest_file + 6));

  size_t total = 0;
  for (const char *category : categories) {
    const char *name = nonempty_variable("LC_ALL");
    if (!name)
      name = nonempty_variable(category);
    if (!name)
      name = nonempty_variable("LANG");
    NameParts parts;
    if (!name || strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0 ||
        !split_name(name, &parts))
      continue;
    const long long size = first_file_size(parts, category, locpath, path);
    if (size > 0)
      total += static_cast<size_t>(size) < SIZE_MAX - total
                   ? static_cast<size_t>(size)
                   : SIZE_MAX - total;
  }
  free(path);
  return total;
}
