#include "catalogue_binding.h"
#include "cursor.h"
#include "evaluate.h"
#include "messages.h"
#include "program_name.h"
#include "quote_slots.h"
#include "stream_check.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  static char fallback_name[] = "cond";
  record_program_name(argc > 0 && argv[0] ? argv[0] : fallback_name);
  setlocale(LC_ALL, "");
  // A damaged catalogue leaves its domain untranslated rather than crash
  // the lookups.
  bind_message_domain("vardune", VARDUNE_LOCALEDIR);
  // The quote marks and the exit-time texts live in the "oxbase" domain;
  // it is read from the same directory as the program's own.
  bind_message_domain("oxbase", VARDUNE_LOCALEDIR);
  textdomain("vardune");
  failure_exit_code = 2;
  atexit(close_std_streams);

  arg_vector = argv;
  arg_count = argc;
  arg_pos = 1;
  if (argc < 2)
    return 1;

  const int value = evaluate_words(argc - 1);
  if (arg_pos == arg_count)
    return value ? 0 : 1;
  // TRANSLATORS: %s is the first word that was left over, in quotation
  // marks.
  syntax_fail(_("extra argument %s"), quote_operand(arg_vector[arg_pos]));
}
