// The exit-time check of the standard streams and the out-of-memory exit.
//
// close_stream_checked is tried in-process on streams whose writes or close
// fail on purpose; the exits run in forked children whose standard streams
// are set up by each case.
#include "stream_check.h"

#include "diagnostics.h"
#include "forked.h"
#include "test_locales.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <signal.h>
#include <stdio_ext.h>
#include <string.h>

#include <string>

namespace {

// How a stream's writes and close fail.
struct Failures {
  int failing_writes; // this many writes fail, with write_errno
  int write_errno;
  int close_errno; // close fails with this error, unless 0
};

// A stream that fails as told.
struct Cookie {
  Failures failures = {0, 0, 0};
  int forward_fd = -1; // where successful writes go, when not -1
  std::string written;
  bool closed = false;
};

ssize_t cookie_write(void *data, const char *bytes, size_t count) {
  Cookie *cookie = static_cast<Cookie *>(data);
  if (cookie->failures.failing_writes > 0) {
    --cookie->failures.failing_writes;
    errno = cookie->failures.write_errno;
    return -1;
  }
  cookie->written.append(bytes, count);
  if (cookie->forward_fd >= 0)
    return write(cookie->forward_fd, bytes, count);
  return static_cast<ssize_t>(count);
}

int cookie_close(void *data) {
  Cookie *cookie = static_cast<Cookie *>(data);
  cookie->closed = true;
  if (cookie->failures.close_errno != 0) {
    errno = cookie->failures.close_errno;
    return -1;
  }
  return 0;
}

FILE *open_cookie(Cookie *cookie) {
  cookie_io_functions_t io = {nullptr, cookie_write, nullptr, cookie_close};
  return fopencookie(cookie, "w", io);
}

// Sets the stream's error indicator the way a lost write does.
void lose_a_write(FILE *stream) {
  fputs("lost", stream);
  fflush(stream);
}

TEST(FailureExitCode, StartsAtOne) {
  EXPECT_EQ(failure_exit_code, 1);
}

struct CookieCase {
  const char *name;
  Failures failures;
  bool earlier_loss;   // a write failed before the close
  const char *pending; // left in the buffer for the close to write
  int result;
  int error; // errno after a result of -1
};

TEST(CloseStreamChecked, StreamsWhoseWritesOrCloseFail) {
  const CookieCase cases[] = {
      {"clean, nothing written", {0, 0, 0}, false, "", 0, 0},
      {"clean, output pending", {0, 0, 0}, false, "abc", 0, 0},
      {"earlier loss, close succeeds", {1, EIO, 0}, true, "", -1, 0},
      {"earlier loss, output pending", {1, EIO, 0}, true, "abc", -1, 0},
      {"earlier loss, close fails", {1, EIO, ENOSPC}, true, "", -1, ENOSPC},
      {"pending output cannot be written", {1, EIO, 0}, false, "abc", -1, EIO},
      {"pending output, close fails", {0, 0, ENOSPC}, false, "abc", -1, ENOSPC},
      {"pending output, close fails with EBADF",
       {0, 0, EBADF},
       false,
       "abc",
       -1,
       EBADF},
      {"nothing pending, close fails with EBADF",
       {0, 0, EBADF},
       false,
       "",
       0,
       0},
      {"nothing pending, close fails otherwise",
       {0, 0, EIO},
       false,
       "",
       -1,
       EIO},
  };
  for (const CookieCase &c : cases) {
    SCOPED_TRACE(c.name);
    Cookie cookie;
    cookie.failures = c.failures;
    FILE *stream = open_cookie(&cookie);
    ASSERT_NE(stream, nullptr);
    if (c.earlier_loss) {
      lose_a_write(stream);
      ASSERT_NE(ferror(stream), 0);
    }
    fputs(c.pending, stream);
    errno = EINVAL; // whatever was there before must not leak out
    const int result = close_stream_checked(stream);
    const int error = errno;
    EXPECT_EQ(result, c.result);
    if (result != 0) {
      EXPECT_EQ(error, c.error) << strerror(error);
    }
    EXPECT_TRUE(cookie.closed);
    if (c.failures.failing_writes == 0 || c.earlier_loss) {
      EXPECT_EQ(cookie.written, c.pending) << "pending output is written";
    }
  }
}

bool descriptor_is_open(int fd) {
  return fcntl(fd, F_GETFL) >= 0;
}

struct DescriptorCase {
  const char *name;
  const char *path;    // opened for writing; null: a descriptor closed early
  bool earlier_loss;   // a write failed before the close
  const char *pending; // left in the buffer for the close to write
  int result;
  int error;
};

TEST(CloseStreamChecked, FullDeviceAndClosedDescriptors) {
  const DescriptorCase cases[] = {
      {"/dev/full, nothing written", "/dev/full", false, "", 0, 0},
      {"/dev/full, output pending", "/dev/full", false, "abc", -1, ENOSPC},
      {"/dev/full, earlier loss", "/dev/full", true, "", -1, 0},
      {"closed descriptor, nothing written", nullptr, false, "", 0, 0},
      {"closed descriptor, output pending", nullptr, false, "abc", -1, EBADF},
      {"closed descriptor, earlier loss", nullptr, true, "", -1, EBADF},
  };
  for (const DescriptorCase &c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open(c.path ? c.path : "/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    FILE *stream = fdopen(fd, "w");
    ASSERT_NE(stream, nullptr);
    if (!c.path)
      close(fd);
    if (c.earlier_loss) {
      lose_a_write(stream);
      ASSERT_NE(ferror(stream), 0);
    }
    fputs(c.pending, stream);
    errno = EINVAL;
    const int result = close_stream_checked(stream);
    const int error = errno;
    EXPECT_EQ(result, c.result);
    if (result != 0) {
      EXPECT_EQ(error, c.error) << strerror(error);
    }
    EXPECT_FALSE(descriptor_is_open(fd));
  }
}

// ---- The exits, in children ----

void note_later_handler() {
  note("later handler");
}

// The child's common start: what main does, with one handler registered
// before close_std_streams, which therefore runs after it, if at all.
void start_like_main() {
  program_invocation_short_name = const_cast<char *>("prog");
  setlocale(LC_ALL, "C");
  failure_exit_code = 2;
  atexit(note_later_handler);
  atexit(close_std_streams);
}

std::string error_text(int error_number) {
  char buffer[1024];
  return strerror_r(error_number, buffer, sizeof buffer);
}

void put_on_fd(const char *path, int fd) {
  const int opened = open(path, O_WRONLY);
  dup2(opened, fd);
  close(opened);
}

Cookie child_cookie; // the child's replacement stream's state

// Standard output on a stream whose close fails with error_number and
// whose descriptor is not 1, so that nothing else touches it.
void stdout_closing_with(int error_number) {
  close(1);
  child_cookie.failures.close_errno = error_number;
  stdout = open_cookie(&child_cookie);
}

// Standard error forwarding to descriptor 2 and failing on close.
void stderr_closing_with(int error_number) {
  child_cookie.forward_fd = dup(2);
  child_cookie.failures.close_errno = error_number;
  stderr = open_cookie(&child_cookie);
}

struct ExitCase {
  const char *name;
  std::function<void()> setup; // after start_like_main
  int exiting_with;            // the status given to exit
  int status;
  std::string err;
  bool later_handler_runs;
};

TEST(CloseStdStreams, EveryRowOfTheFailureTable) {
  const std::string enospc = error_text(ENOSPC);
  const std::string eio = error_text(EIO);
  const ExitCase cases[] = {
      {"both clean", [] {}, 0, 0, "", true},
      {"both clean, false result", [] {}, 1, 1, "", true},
      {"both clean, output written", [] { fputs("out", stdout); }, 0, 0, "",
       true},
      {"stdout closed from the start", [] { close(1); }, 1, 1, "", true},
      {"stdout closed from the start, syntax error", [] { close(1); }, 2, 2, "",
       true},
      {"stdout error indicator set, close succeeds",
       [] {
         put_on_fd("/dev/full", 1);
         lose_a_write(stdout);
         put_on_fd("/dev/null", 1);
       },
       0, 2, "prog: write error\n", false},
      {"stdout pending on a full device",
       [] {
         put_on_fd("/dev/full", 1);
         fputs("abc", stdout);
       },
       0, 2, "prog: write error: " + enospc + "\n", false},
      {"stdout close fails otherwise than EBADF",
       [] { stdout_closing_with(EIO); }, 1, 2,
       "prog: write error: " + eio + "\n", false},
      {"stdout close fails with EBADF, nothing pending",
       [] { stdout_closing_with(EBADF); }, 1, 1, "", true},
      {"stdout clean, stderr close fails", [] { stderr_closing_with(EIO); }, 0,
       2, "", false},
      {"stdout clean, stderr lost a write",
       [] {
         put_on_fd("/dev/full", 2);
         fputs("lost", stderr);
       },
       0, 2, "", false},
      {"a diagnostic exit, then stdout fails",
       [] {
         put_on_fd("/dev/full", 1);
         fputs("abc", stdout);
         error(3, 0, "%s", "boom"); // flushes stdout first: lost
       },
       3, 2, "prog: boom\nprog: write error\n", false},
      {"the status is failure_exit_code as it is at exit",
       [] {
         failure_exit_code = 7;
         put_on_fd("/dev/full", 1);
         fputs("abc", stdout);
       },
       0, 7, "prog: write error: " + enospc + "\n", false},
      {"stdout fails, stderr would too: only the first is reported",
       [] {
         put_on_fd("/dev/full", 1);
         fputs("abc", stdout);
         stderr_closing_with(EIO);
       },
       0, 2, "prog: write error: " + enospc + "\n", false},
  };
  for (const ExitCase &c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = run_forked([&] {
      start_like_main();
      c.setup();
      exit(c.exiting_with);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.notes, c.later_handler_runs ? "later handler\n" : "");
  }
}

// The test catalogue translates the two texts into formats with
// conversions; they must come out as they read.
TEST(CloseStdStreams, TranslatedWriteErrorIsPrintedAsItReads) {
  const ChildResult r = run_forked([] {
    start_like_main();
    if (!use_test_catalogue())
      note("no German locale");
    put_on_fd("/dev/full", 1);
    lose_a_write(stdout); // no cause recorded, so no system text follows
    exit(0);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "prog: write %d error\n");
}

TEST(DieOutOfMemory, LineAndStatusThroughTheNormalExit) {
  const ChildResult r = run_forked([] {
    start_like_main();
    fputs("abc", stdout);
    die_out_of_memory();
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "prog: memory exhausted\n");
  EXPECT_EQ(r.out, "abc");
  EXPECT_EQ(r.notes, "later handler\n") << "the exit handlers ran";
}

TEST(DieOutOfMemory, UsesTheCurrentFailureExitCode) {
  const ChildResult r = run_forked([] {
    start_like_main();
    failure_exit_code = 9;
    die_out_of_memory();
  });
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "prog: memory exhausted\n");
}

TEST(DieOutOfMemory, AbortsWhenTheStatusWouldBeZero) {
  const ChildResult r = run_forked([] {
    start_like_main();
    failure_exit_code = 0;
    die_out_of_memory();
  });
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(r.err, "prog: memory exhausted\n");
  EXPECT_EQ(r.notes, "");
}

TEST(DieOutOfMemory, TranslatedTextIsPrintedAsItReads) {
  const ChildResult r = run_forked([] {
    start_like_main();
    if (!use_test_catalogue())
      note("no German locale");
    die_out_of_memory();
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "prog: memory 100% %s gone\n");
}

} // namespace
