/* The least that cond's start-up can cost: the calls its main must make
   before it reads a word (the locale, both message domains, the exit-time
   handler), then one look at the first word. The benchmark sets cond's
   instruction count against this program's. */
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

/* cond's handler closes the standard streams at exit; registering one is
   the start-up part of that. */
static void exit_handler(void) {}

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  bindtextdomain("vardune", VARDUNE_LOCALEDIR);
  bindtextdomain("oxbase", VARDUNE_LOCALEDIR);
  textdomain("vardune");
  atexit(exit_handler);
  return argc > 1 && argv[1][0] != '\0' ? 0 : 1;
}
