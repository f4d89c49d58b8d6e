/* Linked into a test build of cond: the locale from the environment and
   the message domains, set up before main as a program does that does not
   wait until it needs them. The suites compare this build's results with
   those of cond, which sets them up on first need. */
#include <libintl.h>
#include <locale.h>

__attribute__((constructor)) static void set_up_locale_first(void) {
  setlocale(LC_ALL, "");
  bindtextdomain("vardune", VARDUNE_LOCALEDIR);
  bindtextdomain("oxbase", VARDUNE_LOCALEDIR);
  textdomain("vardune");
}
