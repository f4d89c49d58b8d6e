#include "locale_on_demand.h"

#include <libintl.h>
#include <locale.h>

// Set only by defer_locale, so that a program that sets its locale itself
// (the tests) keeps it.
static const char *deferred_domain = nullptr;
static const char *deferred_localedir = nullptr;

void defer_locale(const char *domain, const char *localedir) {
  deferred_domain = domain;
  deferred_localedir = localedir;
}

void need_locale() {
  if (!deferred_domain)
    return;
  const char *domain = deferred_domain;
  deferred_domain = nullptr;
  // Failures leave the messages untranslated, as at start-up.
  setlocale(LC_ALL, "");
  bindtextdomain(domain, deferred_localedir);
  bindtextdomain("oxbase", deferred_localedir);
  textdomain(domain);
}
