#include "locale_on_demand.h"

#include "report_stack.h"
#include "stream_check.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>
#include <sys/mman.h>

// Set only by defer_locale, so that a program that sets its locale itself
// (the tests) keeps it. A locale that does not exist, like a failure to
// bind, leaves the run in the "C" locale with its messages untranslated;
// a locale that exists but could not be loaded for want of memory would
// give another answer than the user's locale, so that is an error.
static bool locale_deferred = false;
static const char *deferred_domain = nullptr;
static const char *deferred_localedir = nullptr;

void defer_locale(const char *domain, const char *localedir) {
  locale_deferred = true;
  deferred_domain = domain;
  deferred_localedir = localedir;
}

// Whether the address space has room for a locale's largest file, its
// collation table of under 3 MiB. The C library reports a locale file that
// it could not map as a locale that does not exist: it goes on to other
// spellings of the name, which do not exist either.
static bool room_for_a_locale_file() {
  const size_t bytes = size_t{4} << 20;
  void *probe =
      mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED)
    return false;
  munmap(probe, bytes);
  return true;
}

// The flag is cleared before setlocale runs: the report of a failure here
// looks its text up and prints it, which asks for the locale again, and
// then finds it settled.
void need_locale() {
  if (!locale_deferred)
    return;
  locale_deferred = false;
  errno = 0;
  if (!setlocale(LC_ALL, "") && (errno == ENOMEM || !room_for_a_locale_file()))
    die_out_of_memory();
}

// Binding allocates, so a run that only collates does not bind. A run
// that looks a text up is about to report, and its stack is mapped before
// the locale and the catalogue take the room.
void need_messages() {
  if (deferred_domain)
    map_report_stack();
  need_locale();
  if (!deferred_domain)
    return;
  const char *domain = deferred_domain;
  deferred_domain = nullptr;
  bindtextdomain(domain, deferred_localedir);
  bindtextdomain("oxbase", deferred_localedir);
  textdomain(domain);
}
