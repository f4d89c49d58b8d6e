// Runs a program as a child process with chosen words, environment and
// standard descriptors, and collects its status and output.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// What a standard descriptor of the child is connected to.
struct FdSetup {
  enum Kind { CAPTURE, CLOSED, OPEN, DUP } kind = CAPTURE;
  std::string path; // OPEN: the file to open
  int flags = 0;    // OPEN: the open(2) flags
  int fd = -1;      // DUP: a descriptor of the parent
};

struct ChildSpec {
  std::string program;           // the file to execute
  std::string argv0;             // entry 0; the program when empty
  std::vector<std::string> args; // entries 1 and on
  // Words put before the program, e.g. an emulator; launcher_argv0 is the
  // launcher's option that sets the child's entry 0, if it has one.
  std::vector<std::string> launcher;
  std::string launcher_argv0;
  // The environment is exactly this, unless inherit_environment is set.
  bool inherit_environment = false;
  std::map<std::string, std::string> environment;
  FdSetup in{FdSetup::OPEN, "/dev/null", 0, -1}, out, err;
  // Runs in the child just before exec (dropping privileges, limits).
  std::function<void()> before_exec;
  int timeout_seconds = 60;
};

// How a child process ended, and what it left.
struct ChildResult {
  bool exited = false; // false: killed by a signal, or timed out
  int status = -1;     // exit status when exited
  int signal = 0;      // the signal that ended it, otherwise
  bool timed_out = false;
  std::string out, err; // what reached descriptors 1 and 2
  std::string notes;    // run_forked: the lines given to note()
};

ChildResult run_child(const ChildSpec &spec);

// Waits for the child pid to end, again when a signal interrupts the wait,
// and records in result how it ended.
void wait_for_child(pid_t pid, ChildResult &result);

// The program and launcher that the suites run, from the environment:
// COND_PROGRAM (default: the build's cond), COND_LAUNCHER (words split at
// spaces) and COND_LAUNCHER_ARGV0. With a launcher, the QEMU_* variables of
// this process are put into the child's environment.
ChildSpec cond_spec(const std::vector<std::string> &args);

// Where the build tree keeps the locales generated for the tests.
std::string test_locpath();

// "LANG"-like names of the generated locales, for the tests to choose from.
extern const char *const latin1_locale; // en_US.ISO-8859-1
