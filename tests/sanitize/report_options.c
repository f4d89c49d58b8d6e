/* Defaults for the sanitizer runtimes, linked into cond and every test
 * program of the sanitizer build only. They are part of the programs, not
 * of the environment, because the suites start cond with an exact
 * environment of their own.
 *
 * A report ends the process with a status that no run of cond has of its
 * own (0, 1 and 2 are its results; 126 and 127 the launcher's), so that a
 * report in a child process fails the test that started it. A failed
 * allocation returns null, as the C library's does, so that the program's
 * own out-of-memory exit is what runs when memory is limited. */

const char *__asan_default_options(void);
const char *__ubsan_default_options(void);

const char *__asan_default_options(void) {
  return "exitcode=86:detect_leaks=1:allocator_may_return_null=1"
         ":strict_string_checks=1:check_initialization_order=1"
         ":strict_init_order=1";
}

const char *__ubsan_default_options(void) {
  return "exitcode=87:halt_on_error=1:print_stacktrace=1";
}
