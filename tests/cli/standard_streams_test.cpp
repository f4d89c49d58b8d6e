// Standard output and standard error closed, on a full device, or on a
// pipe whose reader has gone: the command's status still tells the truth,
// and a diagnostic that cannot be written turns into status 2, never into
// a success.

#include "cond_rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// More groups than the main stack takes: the evaluation, its diagnostic and
// its exit run on a thread of their own.
Words deep_error() {
  return Words(1000, "(");
}

struct Expression {
  const char *name;
  Words words;
  int status;
  std::string message; // the diagnostic after the prefix, "" for none
};

const Expression expressions[] = {
    {"true", {"x"}, 0, ""},
    {"false", {""}, 1, ""},
    {"error", {"x", "y"}, 2, "missing argument after 'y'"},
    {"deep_error", deep_error(), 2, "'(': binary operator expected"},
};

// Where a standard stream goes.
enum Place { CLOSED, FULL_DEVICE, BROKEN_PIPE, BROKEN_PIPE_SIGPIPE_IGNORED };

const char *place_name(Place place) {
  switch (place) {
  case CLOSED:
    return "closed";
  case FULL_DEVICE:
    return "dev_full";
  case BROKEN_PIPE:
    return "broken_pipe";
  default:
    return "broken_pipe_no_sigpipe";
  }
}

struct Case {
  Expression expression;
  int stream; // 1 or 2
  Place place;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.expression.name << " fd " << c.stream << " " << place_name(c.place);
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const auto &e : expressions)
    for (int stream : {1, 2})
      for (Place p :
           {CLOSED, FULL_DEVICE, BROKEN_PIPE, BROKEN_PIPE_SIGPIPE_IGNORED})
        all.push_back({e, stream, p});
  return all;
}

// A pipe whose reading end is already closed; its writing end is returned.
int broken_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    abort();
  close(fds[0]);
  return fds[1];
}

} // namespace

class LostStream : public ::testing::TestWithParam<Case> {};

TEST_P(LostStream, Status) {
  const Case &c = GetParam();
  ChildSpec spec = cond_in_locale(c.expression.words, "C");
  FdSetup &setup = c.stream == 1 ? spec.out : spec.err;
  int pipe_end = -1;
  switch (c.place) {
  case CLOSED:
    setup = {FdSetup::CLOSED, "", 0, -1};
    break;
  case FULL_DEVICE:
    setup = {FdSetup::OPEN, "/dev/full", O_WRONLY, -1};
    break;
  case BROKEN_PIPE:
  case BROKEN_PIPE_SIGPIPE_IGNORED:
    pipe_end = broken_pipe();
    setup = {FdSetup::DUP, "", 0, pipe_end};
    break;
  }
  if (c.place == BROKEN_PIPE_SIGPIPE_IGNORED)
    spec.before_exec = [] { signal(SIGPIPE, SIG_IGN); };

  const ChildResult r = run_child(spec);
  if (pipe_end >= 0)
    close(pipe_end);
  ASSERT_FALSE(r.timed_out);

  // Nothing is ever written on standard output, so where it goes does not
  // matter; the diagnostic still reaches standard error.
  if (c.stream == 1) {
    const std::string err =
        c.expression.message.empty()
            ? ""
            : default_prefix(spec) + ": " + c.expression.message + "\n";
    expect_outcome(r, c.expression.status, err);
    return;
  }

  EXPECT_EQ(r.out, "");
  if (c.expression.status != 2) {
    // Nothing to write on standard error either.
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, c.expression.status);
    return;
  }
  if (c.place == BROKEN_PIPE) {
    // Writing to a pipe without a reader raises SIGPIPE, which ends the
    // process unless it is ignored: a failure, as the shell sees it.
    if (!r.exited) {
      EXPECT_EQ(r.signal, SIGPIPE);
      return;
    }
  }
  // The diagnostic was lost: the exit-time check turns that into status 2.
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Streams, LostStream, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.expression.name) +
                                  (info.param.stream == 1 ? "_stdout_"
                                                          : "_stderr_") +
                                  place_name(info.param.place);
                         });
