// Real files of every kind the file operators tell apart, made in a fresh
// directory, and the means to run the command on them as another user or
// with a terminal on a standard descriptor.
#pragma once

#include "child_setup.h"
#include "cond_rows.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>

// The times the fixtures carry, in seconds: far from now, so that nothing
// the test does by accident can match them.
constexpr time_t base_second = 1000000000;

struct FileFixture {
  std::string dir;
  // Fixtures this system cannot make (not root, no mknod, coarse times),
  // each with the reason its rows are skipped for. Those that only root
  // can make say "needs root" first, as the rows for other users do, so
  // that a run without root can name every case it leaves out.
  std::map<std::string, std::string> unavailable;

  std::string path(const std::string &name) const {
    return dir + "/" + name;
  }

  // "$D" at the start of a word stands for the fixture directory.
  std::string map(const std::string &word) const {
    if (word.compare(0, 2, "$D") == 0)
      return dir + word.substr(2);
    return word;
  }

  bool has(const std::string &name) const {
    return !unavailable.count(name);
  }

  void missing(const std::string &name) {
    unavailable[name] = "fixture " + name + " cannot be made here";
  }

  void file(const std::string &name, const std::string &content, mode_t mode) {
    const std::string p = path(name);
    const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << p;
    ASSERT_EQ(write(fd, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    close(fd);
    ASSERT_EQ(chmod(p.c_str(), mode), 0) << p;
  }

  // A mode with set-ID bits may be refused or cut down for an ordinary
  // user; the fixture is then missing, not wrong.
  void special_mode(const std::string &name, mode_t mode) {
    struct stat st;
    if (chmod(path(name).c_str(), mode) != 0 ||
        stat(path(name).c_str(), &st) != 0 || (st.st_mode & 07777) != mode)
      missing(name);
  }

  void owned(const std::string &name, uid_t uid, gid_t gid, mode_t mode) {
    if (geteuid() != 0)
      unavailable[name] = "needs root (fixture " + name + ")";
    else if (chown(path(name).c_str(), uid, gid) != 0 ||
             chmod(path(name).c_str(), mode) != 0)
      missing(name);
  }

  // mtime and atime, exact to the nanosecond, or the fixture is missing.
  void times(const std::string &name, timespec atime, timespec mtime) {
    file(name, "", 0644);
    const timespec both[2] = {atime, mtime};
    struct stat st;
    if (utimensat(AT_FDCWD, path(name).c_str(), both, 0) != 0 ||
        stat(path(name).c_str(), &st) != 0 ||
        st.st_atim.tv_sec != atime.tv_sec ||
        st.st_atim.tv_nsec != atime.tv_nsec ||
        st.st_mtim.tv_sec != mtime.tv_sec ||
        st.st_mtim.tv_nsec != mtime.tv_nsec)
      missing(name);
  }

  void create() {
    // Short, so that a socket's path fits its address.
    const char *tmp = getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' && strlen(tmp) < 60 ? tmp : "/tmp";
    std::string templ = base + "/cond-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << templ;
    dir = templ;
    // Searchable by the unprivileged user of the permission rows.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

    file("reg", "hello\n", 0644);
    file("empty", "", 0644);
    file("one", "x", 0644);
    file("exec", "", 0755);
    file("none", "secret", 0000);
    file("readonly", "r", 0444);
    file("writeonly", "w", 0200);
    file("owner_exec", "", 0700);
    ASSERT_EQ(mkdir(path("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("private").c_str(), 0700), 0);
    file("private/inner", "in", 0644);
    ASSERT_EQ(mkdir(path("sticky_dir").c_str(), 0755), 0);
    special_mode("sticky_dir", 01777);
    ASSERT_EQ(symlink("reg", path("link_reg").c_str()), 0);
    ASSERT_EQ(symlink("dir", path("link_dir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
    ASSERT_EQ(link(path("reg").c_str(), path("hard_reg").c_str()), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    make_socket("sock");
    if (geteuid() != 0)
      unavailable["blk"] = "needs root (fixture blk)";
    else if (mknod(path("blk").c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0)
      missing("blk");
    file("suid", "", 0755);
    special_mode("suid", 04755);
    file("sgid", "", 0755);
    special_mode("sgid", 02755);
    ASSERT_EQ(symlink("suid", path("link_suid").c_str()), 0);

    struct stat st;
    ASSERT_EQ(stat(path("reg").c_str(), &st), 0);
    if (st.st_gid != getegid())
      missing("own_group"); // the directory hands down its group
    // Not a file of the fixtures: in a user namespace (a rootless
    // container, mmdebstrap's unshare mode) the system's files belong to
    // an id from outside, whatever root in there is.
    if (stat("/dev/null", &st) != 0 || st.st_uid != 0)
      unavailable["root_dev_null"] = "/dev/null is not root's here";

    file("owned_nobody", "n", 0600);
    owned("owned_nobody", nobody_uid, nobody_gid, 0600);
    file("group_read", "g", 0);
    owned("group_read", 0, supplementary_gid, 0040);
    file("group_write", "g", 0);
    owned("group_write", 0, supplementary_gid, 0020);
    file("ids_user_group", "", 0);
    owned("ids_user_group", other_uid, other_gid, 0644);
    file("ids_swapped", "", 0);
    owned("ids_swapped", other_gid, other_uid, 0644);
    file("ids_user_only", "", 0);
    owned("ids_user_only", other_uid, other_uid, 0644);

    const long s = base_second;
    times("same_time", {s, 500}, {s, 500});
    times("modified_1ns_later", {s, 500}, {s, 501});
    times("read_1ns_later", {s, 501}, {s, 500});
    times("modified_next_second", {s, 999999999}, {s + 1, 0});
    times("read_next_second", {s + 1, 0}, {s, 999999999});
    times("early_ns", {s, 100}, {s, 100});
    times("late_ns", {s, 200}, {s, 200});
    times("epoch", {0, 0}, {0, 0});
  }

  void make_socket(const std::string &name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string p = path(name);
    ASSERT_LT(p.size(), sizeof address.sun_path);
    memcpy(address.sun_path, p.c_str(), p.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address),
              0);
    close(fd); // the socket file stays
  }

  void remove() {
    if (dir.empty())
      return;
    nftw(
        dir.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) {
          ::remove(p); // what cannot go simply stays behind
          return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
    dir.clear();
  }
};

// A pseudo-terminal whose other side the command gets as a descriptor.
struct PseudoTerminal {
  int master = -1, slave = -1;

  bool open_pair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    const char *name = ptsname(master);
    if (!name)
      return false;
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return slave >= 0;
  }

  // What the command wrote to the terminal (nothing, if all is well).
  std::string written() const {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
      text.append(buffer, n);
    return text;
  }

  ~PseudoTerminal() {
    if (slave >= 0)
      close(slave);
    if (master >= 0)
      close(master);
  }
};

// Where a pseudo-terminal goes, if anywhere: standard input, standard
// output, or descriptor 11 with nothing on its neighbour 10.
enum Terminal { NO_TERMINAL, TERMINAL_IN, TERMINAL_OUT, TERMINAL_ON_11 };

// A row on the fixtures: "$D/name" words name fixture files; a row whose
// fixtures this system could not make is skipped, as is one that needs an
// identity the suite cannot take.
struct FileRow {
  Row row;
  Who who = ANYONE;
  Terminal terminal = NO_TERMINAL;
  std::vector<std::string> needs = {}; // fixtures beyond those named
};

inline void PrintTo(const FileRow &r, std::ostream *os) {
  *os << show_words(r.row.words);
}

inline std::string file_row_name(const testing::TestParamInfo<FileRow> &info) {
  return info.param.row.name;
}

inline void check_file_row(const FileRow &r, const FileFixture &fixture) {
  const std::string why = who_unavailable(r.who);
  if (!why.empty())
    GTEST_SKIP() << why;
  std::vector<std::string> needs = r.needs;
  for (const auto &w : r.row.words)
    if (w.compare(0, 3, "$D/") == 0)
      needs.push_back(w.substr(3, w.find('/', 3) - 3));
  for (const auto &name : needs)
    if (!fixture.has(name))
      GTEST_SKIP() << fixture.unavailable.at(name);

  PseudoTerminal terminal;
  if (r.terminal != NO_TERMINAL && !terminal.open_pair())
    GTEST_SKIP() << "no pseudo-terminal";
  check_row(
      r.row,
      [&](ChildSpec &spec) {
        if (r.who == AS_NOBODY)
          spec.before_exec = become_nobody;
        if (r.who == AS_OTHER_IDS)
          spec.before_exec = become_other_ids;
        if (r.terminal == TERMINAL_IN)
          spec.in = {FdSetup::DUP, "", 0, terminal.slave};
        if (r.terminal == TERMINAL_OUT)
          spec.out = {FdSetup::DUP, "", 0, terminal.slave};
        if (r.terminal == TERMINAL_ON_11)
          spec.before_exec = [slave = terminal.slave] {
            // dup2 onto itself would keep a close-on-exec flag.
            if (slave == 11)
              fcntl(11, F_SETFD, 0);
            else if (dup2(slave, 11) != 11)
              _exit(setup_failed_status);
            close(10);
          };
      },
      [&](const std::string &w) { return fixture.map(w); });
  if (r.terminal == TERMINAL_OUT) {
    EXPECT_EQ(terminal.written(), "");
  }
}

// The suites on the fixtures: each suite makes its own directory of them
// and removes it at the end.
class FileRows : public testing::TestWithParam<FileRow> {
protected:
  inline static FileFixture fixture;
  static void SetUpTestSuite() {
    fixture.create();
  }
  static void TearDownTestSuite() {
    fixture.remove();
  }
};
