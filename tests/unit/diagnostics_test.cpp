// The diagnostic line: its layouts, the count, the one-per-line filter, the
// flushing of the standard streams and the exits.
//
// Every case runs in a forked child: the diagnostics write on standard
// error, exit, and keep the count and the remembered (file, line) pair for
// the whole process. The parent never calls them, so each child starts
// from the initial state.
#include "diagnostics.h"

#include "forked.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

namespace {

ChildResult diagnose(const std::function<void()> &body) {
  return run_forked([&] {
    program_invocation_short_name = const_cast<char *>("prog");
    setlocale(LC_ALL, "C");
    body();
  });
}

std::string error_text(int error_number) {
  char buffer[1024];
  return strerror_r(error_number, buffer, sizeof buffer);
}

void call_emit(int status, int error_number, const char *format, ...) {
  va_list args;
  va_start(args, format);
  emit_diagnostic(status, error_number, format, args);
  va_end(args);
}

void print_marker() {
  fputs("[M]", stderr);
}

void note_count() {
  note("count " + std::to_string(error_message_count));
}

void note_stdout_state() {
  note("pending " + std::to_string(__fpending(stdout)) + ", error " +
       std::to_string(ferror(stdout) != 0));
}

struct LayoutCase {
  const char *name;
  std::function<void()> call;
  std::string plain;       // without error_print_progname
  std::string with_marker; // with it set to print_marker
};

TEST(DiagnosticLayout, EveryCallFormWithAndWithoutTheProgramNameHook) {
  const std::string enoent = error_text(ENOENT);
  const std::string eperm = error_text(EPERM);
  const LayoutCase cases[] = {
      {"error", [] { error(0, 0, "%s", "oops"); }, "prog: oops\n", "[M]oops\n"},
      {"error with an error number", [] { error(0, ENOENT, "%s", "oops"); },
       "prog: oops: " + enoent + "\n", "[M]oops: " + enoent + "\n"},
      {"error with an unknown error number",
       [] { error(0, 123456, "%s", "oops"); },
       "prog: oops: " + error_text(123456) + "\n",
       "[M]oops: " + error_text(123456) + "\n"},
      {"emit_diagnostic", [] { call_emit(0, 0, "%s=%d", "n", 5); },
       "prog: n=5\n", "[M]n=5\n"},
      {"emit_diagnostic with an error number",
       [] { call_emit(0, EPERM, "%s", "m"); }, "prog: m: " + eperm + "\n",
       "[M]m: " + eperm + "\n"},
      {"error_at_line with a file name",
       [] { error_at_line(0, 0, "f.c", 7, "%s", "msg"); }, "prog:f.c:7: msg\n",
       "[M]f.c:7: msg\n"},
      {"error_at_line with the largest line number",
       [] { error_at_line(0, EPERM, "f.c", 4294967295u, "%s", "msg"); },
       "prog:f.c:4294967295: msg: " + eperm + "\n",
       "[M]f.c:4294967295: msg: " + eperm + "\n"},
      {"error_at_line without a file name",
       [] { error_at_line(0, 0, nullptr, 7, "%s", "msg"); }, "prog: msg\n",
       "[M] msg\n"},
      {"error_at_line without a file name, with an error number",
       [] { error_at_line(0, ENOENT, nullptr, 7, "%s", "msg"); },
       "prog: msg: " + enoent + "\n", "[M] msg: " + enoent + "\n"},
  };
  for (const LayoutCase &c : cases) {
    for (bool hook : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hook ? ", with the hook" : ""));
      const ChildResult r = diagnose([&] {
        if (hook)
          error_print_progname = print_marker;
        c.call();
        note_count();
      });
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, hook ? c.with_marker : c.plain);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.notes, "count 1\n") << "the call returns, counted once";
    }
  }
}

TEST(DiagnosticLayout, PercentSignsInValuesArePrintedAsTheyRead) {
  const ChildResult r = diagnose([] {
    error(0, 0, "%s", "100% %s %d %n");
    error_at_line(0, 0, "50%.c", 1, "%s", "%%");
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "prog: 100% %s %d %n\nprog:50%.c:1: %%\n");
}

TEST(DiagnosticLayout, ErrnoSuffixAlone) {
  const ChildResult r = diagnose([] { print_errno_suffix(EACCES); });
  EXPECT_EQ(r.err, ": " + error_text(EACCES));
}

// The line reaches the descriptor before the call returns, also when
// standard error is fully buffered and the newline meets a full buffer.
TEST(DiagnosticLayout, LineIsFlushedBeforeTheCallReturns) {
  for (size_t length : {1, 14, 15, 16, 17, 40}) {
    SCOPED_TRACE(length);
    const std::string message(length, 'm');
    const ChildResult r = diagnose([&] {
      static char buffer[16];
      setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
      error(0, 0, "%s", message.c_str());
      _exit(0); // no exit-time flush to hide a missing one
    });
    EXPECT_EQ(r.err, "prog: " + message + "\n");
  }
}

// Standard error gets a buffer before its first write, so that a line
// leaves in one write: on a socket that keeps each write a message of
// its own, every message is a whole line.
TEST(DiagnosticStderr, EachLineLeavesInOneWrite) {
  const ChildResult r = diagnose([] {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0 ||
        dup2(ends[0], 2) < 0) {
      note("no socket");
      return;
    }
    error(0, ENOENT, "%s", "one");
    error_at_line(0, 0, "f.c", 7, "%s", "two");
    char message[256];
    for (ssize_t n;
         (n = recv(ends[1], message, sizeof message, MSG_DONTWAIT)) > 0;)
      note("[" + std::string(message, n) + "]");
  });
  EXPECT_EQ(r.notes,
            "[prog: one: " + error_text(ENOENT) + "\n]\n[prog:f.c:7: two\n]\n");
}

// A stream that has a buffer before the first diagnostic keeps it: a
// memory stream, for one, cannot take another.
TEST(DiagnosticStderr, AStreamWithABufferOfItsOwnKeepsIt) {
  const ChildResult r = diagnose([] {
    char *text = nullptr;
    size_t size = 0;
    stderr = open_memstream(&text, &size);
    error(0, 0, "%s", "one");
    error_at_line(0, 0, "f.c", 7, "%s", "two");
    fflush(stderr);
    note(std::string(text, size));
  });
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.notes, "prog: one\nprog:f.c:7: two\n\n");
}

void write_atexit_marker() {
  const char text[] = "[atexit]";
  (void)!write(2, text, sizeof text - 1);
}

TEST(DiagnosticExit, NonZeroStatusExitsThroughTheNormalPath) {
  const struct {
    const char *name;
    std::function<void()> call;
    int status;
    std::string err;
  } cases[] = {
      {"error", [] { error(3, 0, "%s", "bye"); }, 3, "prog: bye\n"},
      {"error with an error number", [] { error(3, ENOENT, "%s", "bye"); }, 3,
       "prog: bye: " + error_text(ENOENT) + "\n"},
      {"error_at_line", [] { error_at_line(4, 0, "f.c", 2, "%s", "bye"); }, 4,
       "prog:f.c:2: bye\n"},
      {"emit_diagnostic", [] { call_emit(5, 0, "%s", "bye"); }, 5,
       "prog: bye\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = diagnose([&] {
      atexit(write_atexit_marker);
      c.call();
      note("returned");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err + "[atexit]");
    EXPECT_EQ(r.notes, "");
  }
}

TEST(DiagnosticCount, EveryPrintedLineCountsOnce) {
  const ChildResult r = diagnose([] {
    note_count();
    error(0, 0, "%s", "a");
    error_at_line(0, 0, "f.c", 1, "%s", "b");
    call_emit(0, 0, "%s", "c");
    error(0, EPERM, "%s", "d");
    note_count();
  });
  EXPECT_EQ(r.notes, "count 0\ncount 4\n");
}

// A suppressed call returns whatever its status. With optimisation the
// platform's header declares calls with a constant non-zero status as not
// returning, so the status the tests pass is not a constant.
volatile int status_one = 1;

TEST(DiagnosticOnePerLine, RepeatsOfTheLastPairAreSuppressed) {
  const ChildResult r = diagnose([] {
    error_one_per_line = 1;
    static char same_text[] = "f.c"; // another pointer, an equal text
    error_at_line(0, 0, "f.c", 7, "%s", "one");
    error_at_line(0, 0, same_text, 7, "%s", "two");
    error_at_line(0, 0, "f.c", 8, "%s", "three");
    error_at_line(0, 0, "f.c", 7, "%s", "four");
    error_at_line(status_one, 0, "f.c", 7, "%s", "five"); // suppressed
    note_count();
    error_at_line(0, 0, "g.c", 7, "%s", "six"); // another file
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "prog:f.c:7: one\nprog:f.c:8: three\nprog:f.c:7: four\n"
                   "prog:g.c:7: six\n");
  EXPECT_EQ(r.notes, "count 3\n");
}

TEST(DiagnosticOnePerLine, RememberedPairStartsAsNullAndZero) {
  const ChildResult r = diagnose([] {
    error_one_per_line = 1;
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    fputs("abc", stdout);
    error_at_line(status_one, 0, nullptr, 0, "%s", "first"); // suppressed
    note_count();
    note_stdout_state(); // a suppressed call does not flush either
    error_at_line(0, 0, nullptr, 1, "%s", "second");
    error_at_line(0, 0, "x", 1, "%s", "third");      // null against a name
    error_at_line(0, 0, nullptr, 1, "%s", "fourth"); // a name against null
    error_at_line(0, 0, nullptr, 1, "%s", "fifth");  // suppressed
    _exit(0);
  });
  EXPECT_EQ(r.err, "prog: second\nprog:x:1: third\nprog: fourth\n");
  EXPECT_EQ(r.out, "abc") << "flushed by the first printed line";
  EXPECT_EQ(r.notes, "count 0\npending 3, error 0\n");
}

TEST(DiagnosticOnePerLine, PairIsRememberedOnlyWhileTheFilterIsOn) {
  const ChildResult r = diagnose([] {
    error_at_line(0, 0, "f.c", 7, "%s", "one");
    error_at_line(0, 0, "f.c", 7, "%s", "two"); // filter off: printed
    error_one_per_line = 1;
    error_at_line(0, 0, nullptr, 0, "%s", "three"); // still (null, 0)
    error_at_line(0, 0, "f.c", 7, "%s", "four");
    note_count();
  });
  EXPECT_EQ(r.err, "prog:f.c:7: one\nprog:f.c:7: two\nprog:f.c:7: four\n");
  EXPECT_EQ(r.notes, "count 3\n");
}

// The file name is remembered by its pointer: a caller that changes the
// text afterwards compares against the changed text.
TEST(DiagnosticOnePerLine, FileNameIsKeptAsAPointerNotACopy) {
  const ChildResult r = diagnose([] {
    error_one_per_line = 1;
    static char name[] = "f.c";
    error_at_line(0, 0, name, 7, "%s", "one");
    name[0] = 'g';
    error_at_line(0, 0, "g.c", 7, "%s", "two"); // equal to the stored text
    error_at_line(0, 0, "f.c", 7, "%s", "three");
  });
  EXPECT_EQ(r.err, "prog:f.c:7: one\nprog:f.c:7: three\n");
}

enum class StdoutFd { OPEN, CLOSED };

// Pending standard output goes out before the diagnostic while descriptor
// 1 is open; once it is closed the stream is left alone.
TEST(DiagnosticStdout, FlushedFirstOnlyWhileDescriptorOneIsOpen) {
  const struct {
    const char *name;
    std::function<void()> call;
    std::string line;
  } calls[] = {
      {"error", [] { error(0, 0, "%s", "x"); }, "prog: x\n"},
      {"error_at_line", [] { error_at_line(0, 0, "f.c", 1, "%s", "x"); },
       "prog:f.c:1: x\n"},
      {"emit_diagnostic", [] { call_emit(0, 0, "%s", "x"); }, "prog: x\n"},
  };
  for (const auto &c : calls) {
    for (StdoutFd fd : {StdoutFd::OPEN, StdoutFd::CLOSED}) {
      SCOPED_TRACE(std::string(c.name) +
                   (fd == StdoutFd::OPEN ? ", fd 1 open" : ", fd 1 closed"));
      const ChildResult r = diagnose([&] {
        if (fd == StdoutFd::OPEN)
          dup2(2, 1); // one file, so the order of the two streams shows
        else
          close(1);
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        fputs("abc", stdout);
        c.call();
        note_stdout_state();
        _exit(0);
      });
      if (fd == StdoutFd::OPEN) {
        EXPECT_EQ(r.err, "abc" + c.line);
        EXPECT_EQ(r.notes, "pending 0, error 0\n");
      } else {
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.notes, "pending 3, error 0\n");
      }
    }
  }
}

} // namespace
