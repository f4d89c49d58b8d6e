// Runs a piece of test code in a forked child of the test program, for the
// code under test that writes on the standard streams, exits, or changes
// process-wide state that later cases must not see.
//
// The child starts with descriptors 1 and 2 on temporary files. What it
// wants checked beyond its output and its end goes through note(): the
// standard streams themselves are under test, and a failed expectation in
// the child would not reach the parent's test result.
#pragma once

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

struct ForkedResult {
  bool exited = false; // false: ended by a signal
  int status = -1;     // exit status when exited
  int signal = 0;      // the signal that ended it, otherwise
  std::string out;     // what reached descriptor 1
  std::string err;     // what reached descriptor 2
  std::string notes;   // the lines given to note(), each ending in "\n"
};

inline int &forked_notes_fd() {
  static int fd = -1;
  return fd;
}

// In the child: one line for the parent, written at once and unbuffered,
// so that it survives _exit and abort.
inline void note(const std::string &text) {
  const std::string line = text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n =
        write(forked_notes_fd(), line.data() + done, line.size() - done);
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
}

inline std::string read_from_start(FILE *file) {
  std::string text;
  char chunk[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fileno(file), chunk, sizeof chunk, offset);
    if (n <= 0)
      break;
    text.append(chunk, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

// A user-mode emulator (qemu) writes a line of its own on the program's
// standard error when a signal ends the program; it is not the program's.
inline void drop_emulator_signal_notice(std::string &err) {
  static const std::string notice = "qemu: uncaught target signal ";
  // Where the last line starts; the text ends with it.
  const size_t newline =
      err.size() > 1 ? err.rfind('\n', err.size() - 2) : std::string::npos;
  const size_t line = newline == std::string::npos ? 0 : newline + 1;
  if (err.compare(line, notice.size(), notice) == 0)
    err.erase(line);
}

// Runs body in a child; when body returns, the child ends with exit(0), so
// that the handlers registered with atexit run as at any normal exit.
inline ForkedResult run_forked(const std::function<void()> &body) {
  FILE *out = tmpfile();
  FILE *err = tmpfile();
  FILE *notes = tmpfile();
  ForkedResult result;
  if (!out || !err || !notes) {
    result.notes = "run_forked: no temporary file\n";
    return result;
  }
  fflush(nullptr); // nothing buffered in the parent is written twice
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    forked_notes_fd() = fileno(notes);
    body();
    exit(0);
  }
  int wait_status = 0;
  while (pid > 0 && waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (pid > 0 && WIFEXITED(wait_status)) {
    result.exited = true;
    result.status = WEXITSTATUS(wait_status);
  } else if (pid > 0 && WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
  }
  result.out = read_from_start(out);
  result.err = read_from_start(err);
  if (!result.exited)
    drop_emulator_signal_notice(result.err);
  result.notes = read_from_start(notes);
  fclose(out);
  fclose(err);
  fclose(notes);
  return result;
}
