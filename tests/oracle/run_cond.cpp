#include "run_cond.h"

#include <locale.h>

int cond_main(int argc, char **argv);

extern "C" char *program_invocation_name;
extern "C" char *program_invocation_short_name;

RunResult run_cond(const std::vector<std::string> &words) {
  static char name[] = "cond";
  std::vector<char *> argv = {name};
  for (const auto &w : words)
    argv.push_back(const_cast<char *>(w.c_str()));
  argv.push_back(nullptr);

  // A new process starts in the "C" locale; what the command needs of the
  // environment's, it must set up itself.
  setlocale(LC_ALL, "C");
  char *saved_name = program_invocation_name;
  char *saved_short_name = program_invocation_short_name;
  RunResult r = run_as_process([&] {
    return cond_main(static_cast<int>(argv.size() - 1), argv.data());
  });
  program_invocation_name = saved_name;
  program_invocation_short_name = saved_short_name;
  return r;
}
