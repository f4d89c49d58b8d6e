#include "forked.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// Where note() writes; set in the child only.
static int notes_fd = -1;

void note(const std::string &text) {
  const std::string line = text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(notes_fd, line.data() + done, line.size() - done);
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
}

static std::string read_from_start(FILE *file) {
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
static void drop_emulator_signal_notice(std::string &err) {
  static const std::string notice = "qemu: uncaught target signal ";
  // Where the last line starts; the text ends with it.
  const size_t newline =
      err.size() > 1 ? err.rfind('\n', err.size() - 2) : std::string::npos;
  const size_t line = newline == std::string::npos ? 0 : newline + 1;
  if (err.compare(line, notice.size(), notice) == 0)
    err.erase(line);
}

ChildResult run_forked(const std::function<void()> &body) {
  FILE *out = tmpfile();
  FILE *err = tmpfile();
  FILE *notes = tmpfile();
  ChildResult result;
  if (!out || !err || !notes) {
    result.notes = "run_forked: no temporary file\n";
    return result;
  }
  fflush(nullptr); // nothing buffered in the parent is written twice
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    notes_fd = fileno(notes);
    body();
    exit(0);
  }
  if (pid > 0)
    wait_for_child(pid, result);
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
