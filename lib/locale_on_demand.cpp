#include "locale_on_demand.h"

#include "address_space.h"
#include "locale_files.h"
#include "report_stack.h"
#include "stream_check.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>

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

// Whether a locale whose set-up failed is one that the address space has
// no room for. The C library reports a locale file that it could not map
// as a locale that does not exist: it goes on to other spellings of the
// name, which do not exist either. So the files are looked for: a locale
// with files is one that the room left cannot hold. A locale in the
// system's archive has no files of its own to be found; for one there,
// the room asked for is 4 MiB, more than any locale of the system takes.
static bool no_room_for_the_locale() {
  // Looking for the files takes stack, and so does the report.
  map_report_stack();
  size_t bytes = locale_file_bytes();
  if (bytes == 0 && locale_archive_read())
    bytes = size_t{4} << 20;
  return bytes != 0 && !address_space_has_room(bytes);
}

// The flag is cleared before setlocale runs: the report of a failure here
// looks its text up and prints it, which asks for the locale again, and
// then finds it settled.
void need_locale() {
  if (!locale_deferred)
    return;
  locale_deferred = false;
  errno = 0;
  if (!setlocale(LC_ALL, "") && (errno == ENOMEM || no_room_for_the_locale()))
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
