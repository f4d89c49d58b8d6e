#include "cursor.h"
#include "evaluate.h"
#include "locale_on_demand.h"
#include "messages.h"
#include "program_name.h"
#include "quote_slots.h"
#include "stream_check.h"

#include <stdlib.h>

int main(int argc, char **argv) {
  static char fallback_name[] = "cond";
  record_program_name(argc > 0 && argv[0] ? argv[0] : fallback_name);
  // The locale and the domains are set up when something first depends
  // on them, with the same result as here.
  defer_locale("vardune", VARDUNE_LOCALEDIR);
  failure_exit_code = 2;
  atexit(close_std_streams);

  arg_vector = argv;
  arg_count = argc;
  arg_pos = 1;
  if (argc < 2)
    return 1;

  const int value = evaluate_by_count(argc - 1);
  if (arg_pos == arg_count)
    return value ? 0 : 1;
  // TRANSLATORS: %s is the first word that was left over, in quotation
  // marks. Keep the %s as it is; %1$s is not accepted.
  syntax_fail(_("extra argument %s"), quote_operand(arg_vector[arg_pos]));
}
