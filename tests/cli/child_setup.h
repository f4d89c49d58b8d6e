// What the command's child process does just before it executes the
// command (ChildSpec::before_exec): resource limits, another identity.
// Whatever cannot be set up, or does not hold, ends the child with
// setup_failed_status instead; a user-mode emulator, for one, keeps the
// stack limit to itself.
#pragma once

#include "cond_rows.h"

#include <grp.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

constexpr int setup_failed_status = 125;

inline void limit_stack(rlim_t bytes) {
  struct rlimit limit;
  getrlimit(RLIMIT_STACK, &limit);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_STACK, &limit) != 0 ||
      getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur != bytes)
    _exit(setup_failed_status);
}

inline void limit_address_space(rlim_t bytes) {
  const struct rlimit limit = {bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0)
    _exit(setup_failed_status);
}

// The same addresses in every run: where the layout of the address space
// decides an outcome, a row must not pass or fail by chance.
inline void fix_layout() {
  const int current = personality(0xffffffff);
  if (current == -1 || personality(current | ADDR_NO_RANDOMIZE) == -1 ||
      (personality(0xffffffff) & ADDR_NO_RANDOMIZE) == 0)
    _exit(setup_failed_status);
}

// The unprivileged identity: its user and group, and a supplementary group
// that owns some of the file fixtures.
constexpr uid_t nobody_uid = 65534;
constexpr gid_t nobody_gid = 65534;
constexpr gid_t supplementary_gid = 4242;

inline void become_nobody() {
  const gid_t groups[] = {supplementary_gid};
  if (setgroups(1, groups) != 0 || setgid(nobody_gid) != 0 ||
      setuid(nobody_uid) != 0)
    _exit(setup_failed_status);
}

// A user and a group of distinct numbers, and no supplementary group: what
// is compared with the effective user and what with the effective group
// cannot be mistaken for each other.
constexpr uid_t other_uid = 1234;
constexpr gid_t other_gid = 4321;

inline void become_other_ids() {
  if (setgroups(0, nullptr) != 0 ||
      setresgid(other_gid, other_gid, other_gid) != 0 ||
      setresuid(other_uid, other_uid, other_uid) != 0)
    _exit(setup_failed_status);
}

// The unprivileged user, allowed no new process or thread: the limit
// binds every user but root.
inline void become_nobody_without_threads() {
  become_nobody();
  const struct rlimit none = {0, 0};
  if (setrlimit(RLIMIT_NPROC, &none) != 0)
    _exit(setup_failed_status);
}

// Who runs the command: the suite's own user, root, the unprivileged user,
// or the distinct user and group (which need root to switch to).
enum Who { ANYONE, AS_ROOT, AS_NOBODY, AS_OTHER_IDS };

// Why the rows of who cannot run here, or "" when they can.
inline std::string who_unavailable(Who who) {
  if (who == ANYONE)
    return "";
  if (geteuid() != 0)
    return "needs root";
  if (who == AS_ROOT)
    return "";
  auto probe = [](void (*become)(), const std::string &user) {
    ChildSpec spec = cond_in_locale({"x"}, "C");
    spec.before_exec = become;
    const ChildResult r = run_child(spec);
    if (r.exited && r.status == setup_failed_status)
      return "cannot switch to " + user;
    // "x" is true: any other end means that the user cannot run the
    // command, as in a tree below root's closed home, where an emulator
    // that cannot read it exits with 1.
    if (!r.exited || r.status != 0)
      return user + " cannot start the command";
    return std::string();
  };
  static const std::string nobody =
      probe(become_nobody, "the unprivileged user");
  static const std::string other_ids =
      probe(become_other_ids, "the user 1234 of group 4321");
  return who == AS_NOBODY ? nobody : other_ids;
}

// Whether the program is built with AddressSanitizer, which reserves its
// shadow memory at start-up, far beyond any address-space limit that would
// let an allocation of the program fail.
inline bool sanitized(const std::string &program) {
  std::ifstream file(program, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  return bytes.find("__asan_init") != std::string::npos;
}

// The limits that a child runs under; 0 and false leave them as they are.
struct Limits {
  rlim_t stack = 0;
  rlim_t address_space = 0;
  // As the unprivileged user, who may start no process or thread.
  bool no_threads = false;
  // The same addresses in every run.
  bool fixed_layout = false;
};

// Runs spec's program under limits.
inline void set_limits(ChildSpec &spec, const Limits &limits) {
  spec.before_exec = [limits] {
    if (limits.fixed_layout)
      fix_layout();
    if (limits.stack != 0)
      limit_stack(limits.stack);
    if (limits.address_space != 0)
      limit_address_space(limits.address_space);
    if (limits.no_threads)
      become_nobody_without_threads();
  };
  // The sanitizer's leak check at exit runs on a thread of its own.
  if (limits.no_threads && sanitized(spec.program))
    spec.environment["ASAN_OPTIONS"] = "detect_leaks=0";
}
