/*
 * Starts a program by fork and execve, drains its captured output until both pipes end or the
 * deadline passes, then reaps it. The argument and environment arrays are built before the fork,
 * so the child only connects its descriptors, runs the hook and executes. A failure on the child's
 * side comes back as exit status 126 or 127, the same way as a status of the program itself.
 */
#include "child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>

extern char **environ;

const char *const latin1_locale = "en_US.ISO-8859-1";

std::string test_locpath() {
  return VARDUNE_TEST_LOCPATH;
}

ChildSpec cond_spec(const std::vector<std::string> &args) {
  ChildSpec spec;
  // An empty COND_PROGRAM counts as unset.
  const char *program = getenv("COND_PROGRAM");
  spec.program = program && *program ? program : VARDUNE_COND_PROGRAM;
  if (const char *launcher = getenv("COND_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;)
      spec.launcher.push_back(word);
  }
  if (const char *option = getenv("COND_LAUNCHER_ARGV0"))
    spec.launcher_argv0 = option;
  // An emulator may be configured through its own variables (its sysroot,
  // for one); they reach it even in an otherwise exact environment.
  if (!spec.launcher.empty())
    for (char **e = environ; *e; ++e)
      if (strncmp(*e, "QEMU_", 5) == 0)
        if (const char *equals = strchr(*e, '='))
          spec.environment[std::string(*e, equals - *e)] = equals + 1;
  spec.args = args;
  return spec;
}

namespace {

// In the child: connect descriptor target as the setup asks.
void setup_fd(const FdSetup &setup, int target, int pipe_write_end) {
  switch (setup.kind) {
  case FdSetup::CAPTURE:
    dup2(pipe_write_end, target);
    break;
  case FdSetup::CLOSED:
    close(target);
    break;
  case FdSetup::OPEN: {
    int fd = open(setup.path.c_str(), setup.flags);
    // _exit, not exit: stdio buffers copied from the parent must not be flushed a second time.
    if (fd < 0)
      _exit(126);
    // When target was free, open may return that very number; closing it then would undo the
    // setup.
    if (fd != target) {
      dup2(fd, target);
      close(fd);
    }
    break;
  }
  case FdSetup::DUP:
    // dup2 onto itself would keep a close-on-exec flag.
    if (setup.fd == target)
      fcntl(target, F_SETFD, 0);
    else
      dup2(setup.fd, target);
    break;
  }
}

// Monotonic, so that setting the system clock cannot move a deadline.
double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace

ChildResult run_child(const ChildSpec &spec) {
  std::vector<std::string> words = spec.launcher;
  const std::string argv0 = spec.argv0.empty() ? spec.program : spec.argv0;
  // With launcher "emu", option "-0", argv0 "name", program "/b/cond" and argument "x", the words
  // become emu -0 name /b/cond x, and program_index is 3.
  if (!spec.launcher.empty() && !spec.launcher_argv0.empty()) {
    words.push_back(spec.launcher_argv0);
    words.push_back(argv0);
  }
  const size_t program_index = words.size();
  words.push_back(spec.program);
  words.insert(words.end(), spec.args.begin(), spec.args.end());

  // These pointers lead into words, which must not change from here until execve.
  std::vector<char *> argv;
  for (auto &w : words)
    argv.push_back(const_cast<char *>(w.c_str()));
  // Without a launcher the program itself receives entry 0.
  std::string own_argv0 = argv0;
  if (spec.launcher.empty())
    argv[program_index] = own_argv0.data();
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  if (spec.inherit_environment)
    for (char **e = environ; *e; ++e)
      env_strings.push_back(*e);
  for (auto &[name, value] : spec.environment)
    env_strings.push_back(name + "=" + value);
  std::vector<char *> envp;
  for (auto &e : env_strings)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // Close-on-exec drops the original pipe ends at execve; the copies that dup2 makes lack the flag
  // and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    abort();

  const std::string path = words[0];
  const pid_t pid = fork();
  if (pid < 0)
    abort();
  if (pid == 0) {
    // An ignored signal stays ignored across execve, so the default is restored here.
    signal(SIGPIPE, SIG_DFL);
    // The order matters: with err as a DUP of 1, descriptor 2 follows wherever 1 has just been
    // connected.
    setup_fd(spec.in, 0, -1);
    setup_fd(spec.out, 1, out_pipe[1]);
    setup_fd(spec.err, 2, err_pipe[1]);
    if (spec.before_exec)
      spec.before_exec();
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);

  ChildResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  const double deadline = now() + spec.timeout_seconds;
  while (open_pipes > 0) {
    // Computed afresh each round, so steady output cannot extend the deadline.
    const int wait_ms = static_cast<int>((deadline - now()) * 1000);
    if (wait_ms <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, wait_ms) < 0 && errno != EINTR)
      break;
    for (int k = 0; k < 2; ++k) {
      // A hangup can leave bytes in the pipe, so reading goes on until read returns 0.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char buffer[65536];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, n);
      } else {
        close(fds[k].fd);
        // poll skips negative descriptors.
        fds[k].fd = -1;
        --open_pipes;
      }
    }
  }
  for (auto &fd : fds)
    if (fd.fd >= 0)
      close(fd.fd);

  wait_for_child(pid, result);
  // The child may have exited by itself just before the kill; a timeout still counts as not
  // exited.
  if (result.timed_out)
    result.exited = false;
  return result;
}

void wait_for_child(pid_t pid, ChildResult &result) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return;
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}
