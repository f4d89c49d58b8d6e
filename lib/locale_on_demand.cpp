#include "locale_on_demand.h"

#include <libintl.h>
#include <locale.h>

// Set only by defer_locale, so that a program that sets its locale itself
// (the tests) keeps it. Failures leave the messages untranslated, as they
// would at start-up.
static bool locale_deferred = false;
static const char *deferred_domain = nullptr;
static const char *deferred_localedir = nullptr;

void defer_locale(const char *domain, const char *localedir) {
  locale_deferred = true;
  deferred_domain = domain;
  deferred_localedir = localedir;
}

void need_locale() {
  if (!locale_deferred)
    return;
  locale_deferred = false;
  setlocale(LC_ALL, "");
}

// Binding allocates, so a run that only collates does not bind.
void need_messages() {
  need_locale();
  if (!deferred_domain)
    return;
  const char *domain = deferred_domain;
  deferred_domain = nullptr;
  bindtextdomain(domain, deferred_localedir);
  bindtextdomain("oxbase", deferred_localedir);
  textdomain(domain);
}
